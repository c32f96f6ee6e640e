// Qt is not built with ThreadSanitizer: its own worker threads (the pooled threads that
// rasterise and convert images) hand memory back to the GUI thread through atomics the
// sanitizer cannot see, so the allocator calls Qt makes on that memory look like races. Only
// calls made directly from inside Qt are passed over; the log window's own code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Core.so.6\n";
}
