// Runs work in a forked child process, so that what it changes for itself (user,
// limits, root folder) does not touch the test process.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// The text the work returned, or "child failed: <status>" when the child did not end
// normally. The work must not use test assertions; it reports through its text.
std::string RunInChild(const std::function<std::string()>& work);

// Reads what the child writes into the pipe until its end, closes the pipe and waits
// for the child; its wait status.
int CollectChild(pid_t child, int pipeFd, std::string& output);

// Makes the process an ordinary user (uid and gid 65534) when it is root; false
// when that fails.
bool BecomeOrdinaryUser();

// RunInChild as an ordinary user, so that permissions hold also when the tests run as
// root; "no ordinary user" when the child cannot become one. What the child reads
// must be open to others: a TempDir is the owner's alone until it is opened up.
std::string RunAsOrdinaryUser(const std::function<std::string()>& work);

// The uid that tests give files and links "of another user".
constexpr unsigned kOtherUid = 65534;
