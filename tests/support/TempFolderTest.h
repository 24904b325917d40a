// Tests that write into a private temporary folder, removed with the test.
#pragma once

#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

class TempFolderTest : public testing::Test
{
protected:
    TempFolder m_folder;
    const std::filesystem::path m_root = m_folder.Root();
};
