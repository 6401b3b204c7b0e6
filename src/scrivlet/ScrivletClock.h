// Inside the library only (hidden, not exported): the local-clock reading that the
// log lines and the day change use, replaceable so tests can cross midnight at will.
#ifndef SCRIVLET_CLOCK_H
#define SCRIVLET_CLOCK_H

struct LogDateTime {
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
};

using ScrivClockFn = LogDateTime (*)();

// nullptr restores the local clock.
void ScrivSetClock(ScrivClockFn clock);

// Closes the file and forgets prefix and opening time, as when the library is loaded.
void ScrivResetState();

#endif
