/*
 * Stands in for the desktop session by keeping notifications in a list and timers in memory.
 * Reload, enable and disable first go through take, which logs the call and may refuse it before
 * any state changes; timer then answers from the enabled set and the calendars of the last reload.
 */
#include "tests/support/desktopdoubles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The installed timer's own calendar, as systemd writes OnCalendar=daily.
const std::vector<std::string> kDaily = {"*-*-* 00:00:00"};

}  // namespace

std::optional<uint32_t> RecordingNotifications::notify(const desktop::Notification& notification,
                                                       std::string& why) {
  if (failure) {
    why = *failure;
    return std::nullopt;
  }
  shown.push_back(notification);
  // A replacement keeps its number and uses up no new one: two new notifications get 41 and 42,
  // and one replacing 41 gets 41 again.
  return notification.replaces != 0 ? notification.replaces : nextNumber++;
}

FakeUserManager::FakeUserManager(std::string unitFolder) : unitFolder_(std::move(unitFolder)) {
  desktop::SetUserManager(this);
}

FakeUserManager::~FakeUserManager() { desktop::SetUserManager(nullptr); }

std::optional<std::string> FakeUserManager::unreachable() { return absent; }

std::optional<desktop::TimerState> FakeUserManager::timer(const std::string& unit,
                                                          std::string& failure) {
  if (!installed) {
    failure = "Die Einheit " + unit + " ist nicht installiert (not-found).";
    return std::nullopt;
  }
  desktop::TimerState state;
  state.enabled = state.active = enabled.count(unit) > 0;
  const auto loaded = calendars_.find(unit);
  // A unit that had no drop-in folder at the last reload runs on the installed calendar.
  state.calendars = loaded != calendars_.end() ? loaded->second : kDaily;
  if (state.active) state.nextStart = nextStart;
  return state;
}

bool FakeUserManager::take(const std::string& call, std::string& failure) {
  // Logged before the refusal is looked at, so refused calls appear in the list too.
  calls.push_back(call);
  if (refusal) failure = *refusal;
  return !refusal;
}

bool FakeUserManager::reload(std::string& failure) {
  if (!take("reload", failure)) return false;
  calendars_.clear();
  std::error_code error;
  for (const fs::directory_entry& folder : fs::directory_iterator(unitFolder_, error)) {
    const std::string name = folder.path().filename().string();
    if (!folder.is_directory() || !name.ends_with(".timer.d")) continue;
    std::vector<fs::path> dropIns;
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path()))
      if (file.path().extension() == ".conf") dropIns.push_back(file.path());
    // Directory order is unspecified, but an empty OnCalendar= clears what earlier files set, so
    // the files need a fixed order by name.
    std::sort(dropIns.begin(), dropIns.end());
    // Starting from daily, a line "OnCalendar=Mon 08:00" alone gives two calendars; with an empty
    // "OnCalendar=" before it, only Monday's remains.
    std::vector<std::string> calendars = kDaily;
    for (const fs::path& dropIn : dropIns) {
      std::ifstream in(dropIn);
      for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("OnCalendar=")) continue;
        const std::string value = line.substr(std::string("OnCalendar=").size());
        if (value.empty())
          calendars.clear();
        else
          calendars.push_back(value);
      }
    }
    // Cuts off ".d", so "x.timer.d" is stored as "x.timer", the unit name that timer() looks up.
    calendars_[name.substr(0, name.size() - 2)] = calendars;
  }
  return true;
}

bool FakeUserManager::enable(const std::string& unit, std::string& failure) {
  if (!take("enable " + unit, failure)) return false;
  enabled.insert(unit);
  return true;
}

bool FakeUserManager::disable(const std::string& unit, std::string& failure) {
  if (!take("disable " + unit, failure)) return false;
  enabled.erase(unit);
  return true;
}
