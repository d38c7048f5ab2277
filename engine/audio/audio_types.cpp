/*
 * Ties the audio type names to their classes, one an asset, one a component.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.AddAsset<AudioClip>("AudioClip");
    registry.AddComponent<AudioSource>("AudioSource");
}

} // namespace engine
