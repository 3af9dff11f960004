// File attributes and starting programs.
#pragma once

#include <cstdint>
#include <string>

bool FileHasAttribute(const std::string& path, uint16_t mask);
bool ClearFileAttribute(const std::string& path, uint16_t mask);
int32_t StartFile(const std::string& file, const std::string& parameters,
                  const std::string& directory, int showMode);
void ExploreFolder(const std::string& folder);
