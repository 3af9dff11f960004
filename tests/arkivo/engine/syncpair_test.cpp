#include "arkivo/engine/syncpair.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/tempdir.h"

using namespace engine;

namespace {

TEST(CheckDirectoryPair, BothGivenThenBothThere) {
  TempDir temp;
  temp.makeDir("eins");
  temp.makeDir("zwei");
  temp.writeFile("datei", "x");
  std::filesystem::create_symlink(temp / "eins", temp / "link");
  const std::string eins = temp / "eins";
  const std::string zwei = temp / "zwei";
  struct Case {
    std::string first, second;
    PairCheck expected;
  } cases[] = {
      {eins, zwei, PairCheck::kPresent},
      {eins, eins, PairCheck::kPresent},
      {"", zwei, PairCheck::kIncomplete},
      {eins, "  ", PairCheck::kIncomplete},
      {"", "", PairCheck::kIncomplete},
      {eins, temp / "fehlt", PairCheck::kMissing},
      {temp / "fehlt", zwei, PairCheck::kMissing},
      {eins, temp / "datei", PairCheck::kMissing},  // a file is no directory
      {temp / "link", zwei, PairCheck::kMissing},   // nor is a link to one
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckDirectoryPair(c.first, c.second), c.expected) << c.first << " " << c.second;
}

}  // namespace
