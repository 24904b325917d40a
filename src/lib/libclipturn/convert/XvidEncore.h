// One Xvid MPEG-4 encoder with the conversion's fixed settings: 25 fps,
// key frame at most every 250 frames, no B-frames, quantizer 3.
#pragma once

#include <cstdint>

class CXvidEncore
{
public:
    CXvidEncore() = default;
    virtual ~CXvidEncore();
    CXvidEncore(const CXvidEncore &) = delete;
    CXvidEncore &operator=(const CXvidEncore &) = delete;

    // Xvid's process-wide start; called once at library load.
    static void GlobalInit();

    int Create(int width, int height);
    // planes NULL: flush with no input. *bytes is the encoder's result.
    int Encode(const uint8_t *planes, int stride, uint8_t *output, int outputBytes, int *key,
               int *bytes);
    int Destroy();
    bool IsCreated() const { return m_handle != nullptr; }

private:
    void *m_handle = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
