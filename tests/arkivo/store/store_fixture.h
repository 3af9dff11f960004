// A fresh data directory for each test of the definitions store.
#pragma once

#include <gtest/gtest.h>

#include "arkivo/store/backups.h"
#include "tests/support/tempdir.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataDirForTesting(dataDir);
    CurrentBackup = 0;
  }
  void TearDown() override { SetDataDirForTesting(std::string()); }

  // Creates a file in the data directory.
  void WriteDataFile(const std::string& name, const std::string& content = std::string()) const {
    temp.writeFile("AKDaten/" + name, content);
  }
  bool DataFileExists(const std::string& name) const { return temp.exists("AKDaten/" + name); }
  std::string ReadDataFile(const std::string& name) const {
    return temp.readFile("AKDaten/" + name);
  }

  TempDir temp;
  const std::string dataDir = temp / "AKDaten/";
  tBackups backups;
};
