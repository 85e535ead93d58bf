#pragma once

#include <cstdint>
#include <span>

// The compressed form of a resource: a 16-byte header (decompressed size at offset 8), then
// commands: back reference (bit 7: 3..18 bytes from 1..2,048 back), fill (bit 6: 4..16,387 copies
// of one byte), literals (1..63 bytes), and a zero control byte at the end.

constexpr uint32_t kStoredResourceHeaderSize = 16;

// Decompressed size from the stored header; 0 when fewer than 16 bytes are given.
uint32_t GetStoredResourceSize(std::span<const uint8_t> stored);

// Decompresses a stored resource into destination. Returns the number of bytes written, or -1
// when the stream is corrupt: it runs past the stored bytes, refers back before the output's
// start, or would write past destination. Never reads or writes outside the two spans.
int64_t DecompressResource(std::span<const uint8_t> stored, std::span<uint8_t> destination);
