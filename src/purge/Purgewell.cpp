#include "Purgewell.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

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

namespace {

// One pass: what every folder of the tree is measured against.
struct PurgePass {
  QString fileType;
  // A file last modified before this moment (seconds since 1970) is older than the
  // retention: its local date lies before the local date `days` days before today.
  qint64 oldBefore;
  const PurgeListingHook* afterListing;
};

// The start of the local day `days` days before `now`'s date. Computed once per pass:
// the boundary moves only at the start of a day, and passes run in the hour of 10.
// A day whose clocks jump forward at midnight starts at the end of the jump, not at a
// 00:00 that never was.
qint64 OldBefore(const QDateTime& now, int days) {
  const QDateTime start = now.date().addDays(-static_cast<qint64>(days)).startOfDay();
  if (start.isValid()) {
    return start.toSecsSinceEpoch();
  }
  // A limit beyond the calendar: nothing, or everything, is that old.
  return days >= 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

struct ListedEntry {
  size_t nameOffset;
  unsigned char type;  // d_type; DT_UNKNOWN where the file system does not say
};

// Joins a folder path and an entry name the way QDir does ("/" + name at the root).
QString ChildPath(const QString& folder, const char* name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + QFile::decodeName(name)
                                           : folder + QLatin1Char('/') + QFile::decodeName(name);
}

// Purges the folder open as `dir` (taken over and closed here). `path` is its absolute
// path, for the file-type test only: every step below is relative to a descriptor, and
// no name is ever followed, so a folder swapped for a link while the pass runs cannot
// lead it out of the tree.
void PurgeOpenFolder(int dir, const QString& path, bool pathMatches, const PurgePass& pass) {
  DIR* listing = fdopendir(dir);
  if (!listing) {
    close(dir);
    return;
  }
  // The whole listing first, then the entries, as the folder was when it was read.
  std::string names;
  std::vector<ListedEntry> entries;
  while (const dirent* entry = readdir(listing)) {
    // Hidden entries, "." and ".." included, are neither purged nor entered.
    if (entry->d_name[0] == '.') {
      continue;
    }
    if (entry->d_type != DT_DIR && entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) {
      continue;
    }
    entries.push_back(ListedEntry{names.size(), entry->d_type});
    names.append(entry->d_name, strlen(entry->d_name) + 1);
  }
  if (*pass.afterListing) {
    (*pass.afterListing)(path);
  }

  // Without a match in the folder's path, a match may still begin in its last
  // characters and run on into a file name: only that tail is searched with the name.
  const bool everyFileMatches = pass.fileType.isEmpty() || pathMatches;
  const QString pathTail = everyFileMatches ? QString() : ChildPath(path.right(pass.fileType.size() - 1), "");

  const int fd = dirfd(listing);
  for (const ListedEntry& entry : entries) {
    const char* name = names.data() + entry.nameOffset;
    unsigned char type = entry.type;
    struct stat info;
    bool haveInfo = false;
    if (type == DT_UNKNOWN) {
      if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        continue;
      }
      haveInfo = true;
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      // O_NOFOLLOW: a link put in the folder's place since the listing is not opened.
      const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        const QString childPath = ChildPath(path, name);
        PurgeOpenFolder(child, childPath,
                        everyFileMatches || childPath.contains(pass.fileType, Qt::CaseInsensitive), pass);
      }
      continue;
    }
    if (type != DT_REG) {
      continue;
    }
    if (!everyFileMatches && !(pathTail + QFile::decodeName(name)).contains(pass.fileType, Qt::CaseInsensitive)) {
      continue;
    }
    if (!haveInfo && fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISREG(info.st_mode) && info.st_mtim.tv_sec < pass.oldBefore) {
      // A failed removal is skipped, as the program has always done.
      unlinkat(fd, name, 0);
    }
  }
  closedir(listing);
}

}  // namespace

void PurgeFolder(const QString& folder, const QString& fileType, int days) {
  PurgeFolder(folder, fileType, days, [] { return QDateTime::currentDateTime(); });
}

void PurgeFolder(const QString& folder, const QString& fileType, int days, const PurgeClock& now,
                 const PurgeListingHook& afterListing) {
  // "" is no folder at all (QDir would take it for the working folder).
  if (folder.isEmpty()) {
    return;
  }
  // The given folder itself may be reached through links; nothing below it is.
  const int root = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    return;
  }
  const PurgePass pass{fileType, OldBefore(now(), days), &afterListing};
  const QString path = QFileInfo(folder).absoluteFilePath();
  PurgeOpenFolder(root, path, !fileType.isEmpty() && path.contains(fileType, Qt::CaseInsensitive), pass);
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
