// A fresh temporary directory made current for one test.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

class TempDirTest : public ::testing::Test {
 protected:
  // Runs each test in a fresh directory under /tmp made current; mkdtemp fills in the XXXXXX in
  // place, and the previous current directory is kept for TearDown.
  void SetUp() override {
    char tmpl[] = "/tmp/kit-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // Leaves the directory before removing it, and gives the owner full rights on it first; errors
  // go to ec, so teardown never throws.
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes the bytes as given, with no newline translation; a relative path lands in dir_.
  static void WriteRaw(const std::string& linux_path, const std::string& bytes) {
    std::ofstream f(linux_path, std::ios::binary);
    f << bytes;
  }
  // Gives an empty string when the file cannot be opened.
  static std::string ReadRaw(const std::string& linux_path) {
    std::ifstream f(linux_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string dir_;
  std::filesystem::path old_;
};
