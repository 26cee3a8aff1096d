#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temporary_folder.hpp"

// A fixture whose test runs in a fresh folder of its own.
class InTemporaryFolder : public ::testing::Test {
 protected:
  const std::filesystem::path& Folder() const { return here_.Path(); }

 private:
  InFreshFolder here_;
};
