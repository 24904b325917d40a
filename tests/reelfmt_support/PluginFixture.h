// A test fixture around one plug-in loaded from its path, with one reader
// handle that it closes between opens and after each test.
#pragma once

#include "PluginLoader.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// Holds one frame call's result code together with both frames the plug-in filled.
struct Frames {
    int result = -99;
    FileFrame first{};
    FileFrame second{};
};

class PluginFixture : public ::testing::Test
{
protected:
    explicit PluginFixture(std::string pluginPath) : m_pluginPath(std::move(pluginPath)) {}

    // Each test loads the plug-in afresh, and a failed load ends the test with the loader's error.
    void SetUp() override
    {
        m_plugin = std::make_unique<PluginLoader>(m_pluginPath);
        ASSERT_TRUE(m_plugin->Loaded()) << m_plugin->Error();
    }
    void TearDown() override { Close(); }

    // The handle is nulled after closing, so a later Close, Open or TearDown does not close it
    // again.
    void Close()
    {
        if (m_handle)
            m_plugin->REELFMT_FECloseFile(m_handle);
        m_handle = nullptr;
    }
    int Open(const std::string &path)
    {
        // Any handle already open is closed first, so only one reader is open at a time.
        Close();
        return m_plugin->REELFMT_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &m_handle);
    }
    Frames Read()
    {
        Frames f;
        f.result = m_plugin->REELFMT_FEReadFrame(m_handle, &f.first, &f.second);
        return f;
    }
    Frames Next()
    {
        Frames f;
        f.result = m_plugin->REELFMT_FEBackwardIFrame(m_handle, &f.first, &f.second);
        return f;
    }
    Frames Prev()
    {
        Frames f;
        f.result = m_plugin->REELFMT_FEForwardIFrame(m_handle, &f.first, &f.second);
        return f;
    }
    // Passes the 64-bit time as its low and high DWORD halves; a negative time goes through as its
    // unsigned bit pattern.
    int Seek(int64_t time)
    {
        const auto bits = static_cast<uint64_t>(time);
        return m_plugin->REELFMT_FESeekIFrame(m_handle, static_cast<DWORD>(bits),
                                              static_cast<DWORD>(bits >> 32));
    }

    std::string m_pluginPath;
    std::unique_ptr<PluginLoader> m_plugin;
    void *m_handle = nullptr;
};
