// The doubles' records in failure messages (apart from doubles.cpp, which the fuzz
// targets link without GoogleTest).
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/doubles.h"

void PrintTo(const RecordedBox& box, std::ostream* out) {
  static const char* const kinds[] = {"Information", "Plain", "Question"};
  *out << kinds[box.kind] << (box.beeped ? " with beep" : "")
       << (box.noByDefault ? " (default Nein)" : "") << ": " << ::testing::PrintToString(box.text);
}

void PrintTo(const RecordedStart& start, std::ostream* out) {
  *out << "start(" << ::testing::PrintToString(start.file) << ", "
       << ::testing::PrintToString(start.parameters) << ", "
       << ::testing::PrintToString(start.directory) << ", " << start.showMode << ")";
}
