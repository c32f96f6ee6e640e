// libpulse is not built with ThreadSanitizer: its lock-free free lists hand packet and
// tag-struct memory from one connection's thread to another's through atomics the sanitizer
// cannot see, so the memcpy and recvmsg it makes into that memory look like races. Our own
// code stays fully checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libpulsecommon-16.1.so\n"
           "called_from_lib:libpulse.so.0\n"
           "called_from_lib:libpulse-simple.so.0\n";
}
