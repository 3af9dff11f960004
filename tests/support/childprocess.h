// Runs work in a forked child process, so that what it changes for itself (user,
// limits, root folder) does not touch the test process.
#pragma once

#include <functional>
#include <string>

// The text the work returned, or "child failed: <status>" when the child did not end
// normally. The work must not use test assertions; it reports through its text.
std::string RunInChild(const std::function<std::string()>& work);

// Makes the process an ordinary user (uid and gid 65534) when it is root; false
// when that fails.
bool BecomeOrdinaryUser();

// The uid that tests give files and links "of another user".
constexpr unsigned kOtherUid = 65534;
