#pragma once

// How many times this process has called fsync or fdatasync, and realpath,
// since it started (see syscounters.cpp).
namespace syscounters {

long syncs();
long realpaths();

} // namespace syscounters
