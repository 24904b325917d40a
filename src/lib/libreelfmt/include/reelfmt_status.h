// The blocks of a status record (GpsStatusRecord), read by its consumers. A
// block is taken only when it lies wholly within the record's valid length:
// the record comes from a file and its flags may promise more than it holds.
#pragma once

#include "reelfmt_api.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

struct StatusBlocks {
    std::optional<GpsInfo> gps;
    std::optional<GSensorInfo> sensor;
    std::optional<IoStatusInfo> io;
};

inline StatusBlocks ReadStatusBlocks(const void *record, size_t length)
{
    StatusBlocks blocks;
    const auto *bytes = static_cast<const uint8_t *>(record);
    if (!bytes || length < 4)
        return blocks;
    const uint16_t flags = uint16_t(bytes[0] | (bytes[1] << 8));
    size_t at = 4;
    // Each present block is copied out when it fits; the next one starts
    // behind it whether it fitted or not.
    auto take = [&](uint16_t flag, auto &slot) {
        using Block = typename std::remove_reference_t<decltype(slot)>::value_type;
        if (!(flags & flag))
            return;
        if (at + sizeof(Block) <= length) {
            Block block;
            std::memcpy(&block, bytes + at, sizeof(Block));
            slot = block;
        }
        at += sizeof(Block);
    };
    take(GPS_STATUS_HAS_GPS, blocks.gps);
    take(GPS_STATUS_HAS_GSENSOR, blocks.sensor);
    take(GPS_STATUS_HAS_IO, blocks.io);
    return blocks;
}
