// What both texture caches share: eviction of the least recently used, and clearing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace dl::sdl {

// Entry needs texture, bytes and lastUse. What was drawn this frame (lastUse == clock) stays.
template <class Entry>
void evictToBudget(std::unordered_map<std::string, Entry>& entries, std::size_t& bytes, std::size_t budget,
                   std::uint64_t& clock) {
  while (bytes > budget && entries.size() > 1) {
    auto oldest = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (oldest->second.lastUse == clock) break;
    SDL_DestroyTexture(oldest->second.texture);
    bytes -= oldest->second.bytes;
    entries.erase(oldest);
  }
  ++clock;
}

// Destroys every texture of a cache and forgets them.
template <class Entry>
void destroyAll(std::unordered_map<std::string, Entry>& entries, std::size_t& bytes) {
  for (auto& [key, e] : entries) SDL_DestroyTexture(e.texture);
  entries.clear();
  bytes = 0;
}

}  // namespace dl::sdl
