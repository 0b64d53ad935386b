/*
 * Hands out names and flag sprites for the rows of the table. Names come from a fixed list, while
 * flags are looked up in the flag container and turned into sprites once each, then held until
 * OnDestroy releases them.
 */
#include "src/game/screens/leaderboard/leaderboard_database.h"

#include <algorithm>

#include "engine/core/random.h"

namespace crayon {

// The array size is fixed in the header; listing fewer names would leave empty strings that could
// be drawn.
const std::array<std::string, 20> LeaderboardDatabase::names = {
    "Luke",   "Marianna", "Wilson", "Annabel", "Marshall", "Dawson", "Anderson", "Jake",    "Ainsley", "Jacqueline",
    "Pierre", "Princess", "Irene",  "Sam",     "Maximo",   "David",  "Hannah",   "Kristin", "Lia",     "Christine"};

void LeaderboardDatabase::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_countryFlagsContainer", _countryFlagsContainer);
    visitor.Visit("_playerCountryCode", _playerCountryCode);
}

const std::string& LeaderboardDatabase::GetName(bool isPlayer) const { return GetName(isPlayer, {}); }

const std::string& LeaderboardDatabase::GetName(bool isPlayer, std::span<const std::string* const> shown) const {
    static const std::string player = PlayerName;
    if (isPlayer) return player;
    auto isShown = [&](const std::string& name) {
        return std::any_of(shown.begin(), shown.end(), [&](const std::string* s) { return s && *s == name; });
    };
    // Counts over the name list rather than subtracting the size of `shown`, so nulls, duplicates
    // and the player's name there do no harm.
    const int free =
        static_cast<int>(std::count_if(names.begin(), names.end(), [&](const std::string& n) { return !isShown(n); }));
    if (free == 0) return names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))];
    // One draw among the free names, in list order.
    int pick = engine::Random::Range(0, free);
    // The short circuit lowers `pick` only at free names: with pick 1 the first free name is
    // skipped and the second returned.
    for (const std::string& name : names)
        if (!isShown(name) && pick-- == 0) return name;
    return names.front();
}

engine::Sprite LeaderboardDatabase::GetFlag(bool isPlayer) {
    CountryFlagsContainer* flags = Flags();
    if (!flags) return {};
    return SpriteOf(
        flags->GetFlag(isPlayer ? std::string_view(PlayerFlagCode) : std::string_view(flags->GetRandomCountryCode())));
}

engine::Sprite LeaderboardDatabase::FlagSprite(std::string_view countryCode) {
    CountryFlagsContainer* flags = Flags();
    return flags ? SpriteOf(flags->GetFlag(countryCode)) : engine::Sprite{};
}

// The cache key is the address of the picture, so an entry must stay in place in memory while its
// sprite is cached. Each picture is acquired once, matching the single release in OnDestroy.
engine::Sprite LeaderboardDatabase::SpriteOf(const PictureData& flag) {
    for (const Drawn& drawn : _drawn)
        if (drawn.flag == &flag) return drawn.sprite;
    _drawn.push_back({&flag, PictureTextures::Acquire(flag)});
    return _drawn.back().sprite;
}

void LeaderboardDatabase::OnDestroy() {
    for (const Drawn& drawn : _drawn) PictureTextures::Release(drawn.sprite);
    _drawn.clear();
}

}  // namespace crayon
