#pragma once

// Gives freed heap memory back to the system (every arena, also pages in the
// middle of one). Can take tens of milliseconds after a large release: call
// it from a background thread and never under a lock others wait for.
void ReleaseFreeHeapMemory();
