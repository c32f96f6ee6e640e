/*
 * localtime_r fills the caller's struct instead of shared static storage.
 */
#include "common/LocalTime.h"

bool LocalTimeOf(std::time_t time, std::tm& local) {
    return localtime_r(&time, &local) != nullptr;
}
