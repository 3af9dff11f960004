// File attributes and starting programs.
#pragma once

#include <cstdint>
#include <string>

// True when the entry exists and has every bit of the mask.
bool FileHasAttribute(const std::string& path, uint16_t mask);
// False when there is no entry; true without writing when it has none of the bits;
// else whether taking them out succeeded.
bool ClearFileAttribute(const std::string& path, uint16_t mask);
// Greater than 32 when started, else an error code (launcher.h).
int32_t StartFile(const std::string& file, const std::string& parameters,
                  const std::string& directory, int showMode);
void ExploreFolder(const std::string& folder);
