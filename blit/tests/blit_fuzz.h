#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace blit_test {

// One fuzz input: two surfaces and a descriptor decoded from the bytes, drawn by BlitDispatch and by the
// reference model on guarded copies. Returns false, with a description, when the guards were touched or the
// two disagree.
bool FuzzBlitDispatchOne(const uint8_t* data, size_t size, std::string* failure);

} // namespace blit_test
