#pragma once

// Names the calling thread as top, gdb and perf show it. Linux keeps at most 15 characters;
// longer names are cut there. Best effort: a name that cannot be set changes nothing else.
void NameThisThread(const char* name);
