#include "Purgewell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <climits>
#include <thread>

namespace {

// "Sweeptide" and the Chinese for "too few arguments", in GBK as the client's console expects.
const char kUsageMessage[] = "Sweeptide\xb5\xf7\xd3\xc3\xb2\xce\xca\xfd\xb9\xfd\xc9\xd9\n";

// The value's leading decimal number, as atoi reads it, held to 32 bits.
int LeadingNumber(const QByteArray& text) {
  const char* p = text.constData();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
    ++p;
  }
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) {
      value = static_cast<long long>(INT_MAX) + 1;
    }
  }
  value = negative ? -value : value;
  if (value > INT_MAX) {
    return INT_MAX;
  }
  return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

PurgeSettings ParsePurgeArguments(const QStringList& arguments, FILE* out) {
  PurgeSettings settings;
  if (arguments.size() < 5) {
    fputs(kUsageMessage, out);
    fflush(out);
    settings.tooFewArguments = true;
    return settings;
  }
  for (int i = 1; i < arguments.size() - 1; i += 2) {
    const QString& name = arguments.at(i);
    const QString& value = arguments.at(i + 1);
    if (name == QLatin1String("--filepath")) {
      settings.filePath = value;
      fprintf(out, "FilePath:%s\n", value.toLocal8Bit().constData());
    } else if (name == QLatin1String("--filetype")) {
      settings.fileType = value;
      fprintf(out, "FileType:%s\n", value.toLocal8Bit().constData());
    } else if (name == QLatin1String("--retention")) {
      settings.hasRetention = true;
      settings.retention = LeadingNumber(value.toLocal8Bit());
      fprintf(out, "Retention:%d\n", settings.retention);
    }
  }
  // Flushed so a parent reading our pipe sees the settings before the first sleep.
  fflush(out);
  return settings;
}

void PurgeFolder(const QString& folder, const QString& fileType, int days) {
  PurgeFolder(folder, fileType, days, [] { return QDateTime::currentDateTime(); });
}

void PurgeFolder(const QString& folder, const QString& fileType, int days, const PurgeClock& now) {
  // QDir("") is the working folder; a missing folder name must never mean that.
  if (folder.isEmpty()) {
    return;
  }
  const QDate today = now().date();
  // Without Hidden and System, dot-entries, special files and broken links are not
  // listed; NoSymLinks keeps the pass inside the tree: a link is never entered, and
  // neither the link nor its target is deleted.
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink()) {
      continue;
    }
    if (entry.isDir()) {
      PurgeFolder(entry.absoluteFilePath(), fileType, days, now);
      continue;
    }
    const QString path = entry.absoluteFilePath();
    if (!fileType.isEmpty() && !path.contains(fileType, Qt::CaseInsensitive)) {
      continue;
    }
    if (entry.lastModified().date().daysTo(today) > days) {
      QFile::remove(path);
    }
  }
}

int RunPurgeLoop(const PurgeSettings& settings, const PurgeSchedule& schedule) {
  const QString purgeHour = QStringLiteral("%1").arg(schedule.purgeHour, 2, 10, QLatin1Char('0'));
  // Without a folder or an age limit there is nothing safe to purge: the schedule runs
  // but no pass is made (and none reported).
  const bool canPurge = !settings.filePath.isEmpty() && settings.hasRetention;
  int passes = 0;
  for (;;) {
    const QStringList parts = schedule.now().toString(QStringLiteral("yyyyMMdd-hh-mm-ss")).split('-');
    if (canPurge && parts.size() == 4 && parts.at(1) == purgeHour) {
      PurgeFolder(settings.filePath, settings.fileType, settings.retention, schedule.now);
      fputs("Delete Success!\n", schedule.out);
      fflush(schedule.out);
      ++passes;
    }
    if (schedule.sleep) {
      if (!schedule.sleep(schedule.intervalMs)) {
        return passes;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(schedule.intervalMs));
    }
  }
}
