// Records of arkivo.dat built by hand, byte by byte, and what they hold in memory.
#pragma once

#include <string>

#include "arkivo/store/backuprecord.h"

namespace handrecord {

// A text field: length byte, the code page 1252 bytes, filler up to the capacity.
inline std::string Field(const std::string& cp1252, size_t capacity, char filler) {
  std::string field(1, static_cast<char>(cp1252.size()));
  field += cp1252;
  field += std::string(capacity - cp1252.size(), filler);
  return field;
}

struct HandRecord {
  std::string name, lstFile, extFile, datFile, target;  // code page 1252 bytes
  std::string lastDate, lastTime;                       // 8 bytes each, little-endian

  // filler: the meaningless bytes behind each text and in the padding.
  std::string Bytes(char filler) const {
    return Field(name, 20, filler) + Field(lstFile, 20, filler) + Field(extFile, 20, filler) +
           Field(datFile, 20, filler) + Field(target, 255, filler) + std::string(4, filler) +
           lastDate + lastTime;
  }
};

// 37674.0 is 22.02.2003, 0.75 is 18:00.
inline const HandRecord kBriefe = {"Briefe",
                                   "Briefe.lst",
                                   "Briefe.ext",
                                   "Briefe.dat",
                                   "/media/sicherung",
                                   std::string("\x00\x00\x00\x00\x40\x65\xE2\x40", 8),
                                   std::string("\x00\x00\x00\x00\x00\x00\xE8\x3F", 8)};
// Umlauts and ß in code page 1252; 38000.5 and 0.3125 (07:30).
inline const HandRecord kGruesse = {
    "Gr\xFC\xDF"
    "e & Fotos",
    "Gr\xFC\xDF"
    "e&Fo.lst",
    "Gr\xFC\xDF"
    "e&Fo.ext",
    "Gr\xFC\xDF"
    "e&Fo.dat",
    "/home/j\xF6rg/Sicherung",
    std::string("\x00\x00\x00\x00\x10\x8E\xE2\x40", 8),
    std::string("\x00\x00\x00\x00\x00\x00\xD4\x3F", 8)};

inline const tBackup kBriefeInMemory = {
    "Briefe", "Briefe.lst", "Briefe.ext", "Briefe.dat", "/media/sicherung", 37674.0, 0.75};
inline const tBackup kGruesseInMemory = {"Grüße & Fotos", "Grüße&Fo.lst",         "Grüße&Fo.ext",
                                         "Grüße&Fo.dat",  "/home/jörg/Sicherung", 38000.5,
                                         0.3125};

}  // namespace handrecord
