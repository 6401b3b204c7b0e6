// Purgewell: deletes files older than a number of days from one folder tree, checking
// the local time at start and every 15 minutes, purging while the hour is 10.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

struct PurgeSettings {
  QString filePath;           // empty: not given
  QString fileType;           // empty: every file
  bool hasRetention = false;  // there is no default age limit
  int retention = 0;
  bool tooFewArguments = false;
};

using PurgeClock = std::function<QDateTime()>;

// Reads the command line (program name first) in name and value pairs and prints the
// echo lines, or the usage message when there are fewer than two pairs, to `out`.
PurgeSettings ParsePurgeArguments(const QStringList& arguments, FILE* out);

// Deletes, below `folder`, every file whose path contains `fileType` (any case) and
// whose age in calendar days is greater than `days`. Folders are kept; hidden entries
// and symbolic links are neither entered nor deleted; an empty folder name purges nothing.
void PurgeFolder(const QString& folder, const QString& fileType, int days);
// Called with each folder's path once its entries are listed, before any is handled
// (tests change the tree there).
using PurgeListingHook = std::function<void(const QString& folder)>;
void PurgeFolder(const QString& folder, const QString& fileType, int days, const PurgeClock& now,
                 const PurgeListingHook& afterListing = PurgeListingHook());

struct PurgeSchedule {
  PurgeClock now = [] { return QDateTime::currentDateTime(); };
  // Blocks for the given milliseconds. Returning false ends the loop (tests only).
  std::function<bool(int)> sleep;
  int intervalMs = 900000;
  int purgeHour = 10;
  FILE* out = stdout;
};

// Check, purge while the hour is purgeHour, sleep; for ever with the default schedule.
// Returns the number of passes once the schedule's sleep asks to stop.
int RunPurgeLoop(const PurgeSettings& settings, const PurgeSchedule& schedule = PurgeSchedule());
