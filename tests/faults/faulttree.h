// The small tree that every fault case works on, shared by the fault driver (which runs
// one operation on it) and the fault table (which builds it and judges the outcome).
//
//   src/alpha, src/beta   the definition's two source directories (src/alpha/film.mp4
//                         is a file of several chunks, new to the target)
//   target                the definition's target, holding an earlier backup
//   sibling               a folder beside the target that nothing may touch
//   data                  the data directory of a run, a check and a completion (an earlier
//                         log and count file) and the cleaner's working directory
//                         (fegro.dat)
//   store                 the data directory of the program's start and end (arkivo.dat,
//                         arkivo.ini, the definition's list files, log and count file)
//   clean                 the directory fegro.dat lists
#pragma once

#include <string>

namespace faults {

inline constexpr char kAlpha[] = "src/alpha";
inline constexpr char kBeta[] = "src/beta";
inline constexpr char kTarget[] = "target";
inline constexpr char kSibling[] = "sibling";
inline constexpr char kData[] = "data";
inline constexpr char kStore[] = "store";
inline constexpr char kClean[] = "clean";

// The most bytes one call moves in the table (the library's FAULT_CHUNK), so that the
// file of several chunks takes several calls to read, write or copy.
inline constexpr long kChunk = 64 * 1024;

inline constexpr char kDefinitionName[] = "Test";
inline constexpr char kSettingsFile[] = "arkivo.ini";

// The moment every operation runs at (17.05.2024 09:05:30) and the definition's last
// backup before it (01.06.2023 12:00), as date values.
double FixedNow();
double LastBackup();

// Builds the tree below root (which must exist and be empty), every entry with fixed
// content and times, so that two builds give the same tree.
void BuildFaultTree(const std::string& root);

}  // namespace faults
