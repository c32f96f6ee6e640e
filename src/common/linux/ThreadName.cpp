#include "common/ThreadName.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>

void NameThisThread(const char* name) {
    // pthread_setname_np refuses names longer than the kernel's 16 bytes outright.
    const std::string cut(name, std::min<std::size_t>(std::strlen(name), 15));
    pthread_setname_np(pthread_self(), cut.c_str());
}
