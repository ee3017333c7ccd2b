// Components come from their own pool so that the frame loop, which walks
// them in creation order, reads memory in sequence instead of hopping between
// scene objects, strings and vectors.
#pragma once

#include <cstddef>

namespace engine {

void* allocateComponent(std::size_t bytes);
void freeComponent(void* p, std::size_t bytes);

}  // namespace engine
