#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/ui/sprite.h"
#include "src/game/screens/leaderboard/country_flags_container.h"

namespace crayon {

// Names and flags of the made-up competitors, and the player's own.
class LeaderboardDatabase : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "LeaderboardDatabase"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr const char* PlayerName = "YOU";
    static constexpr const char* PlayerFlagCode = "row";
    static const std::array<std::string, 20> names;

    // "YOU" for the player, else a uniformly random name.
    const std::string& GetName(bool isPlayer) const;
    // The same, drawn among the names not in `shown`, so that rows seen together never share a
    // name (any name when every one is shown).
    const std::string& GetName(bool isPlayer, std::span<const std::string* const> shown) const;
    // The flag of "row" for the player, else the flag of a random code of the table.
    engine::Sprite GetFlag(bool isPlayer);
    // The drawn flag of a code (see CountryFlagsContainer::GetFlag).
    engine::Sprite FlagSprite(std::string_view countryCode);

    CountryFlagsContainer* Flags() const { return _countryFlagsContainer.Get(); }
    // Whether there is a flag table with at least one flag.
    bool HasFlags() const { return Flags() && Flags()->Flags().Count() > 0; }

    const std::string& PlayerCountryCode() const { return _playerCountryCode; }
    void SetPlayerCountryCode(std::string code) { _playerCountryCode = std::move(code); }

    void OnDestroy() override;

    engine::AssetRef<CountryFlagsContainer> _countryFlagsContainer;

private:
    engine::Sprite SpriteOf(const PictureData& flag);

    std::string _playerCountryCode;
    // Flags drawn so far, kept until the table goes.
    struct Drawn {
        const PictureData* flag;
        engine::Sprite sprite;
    };
    std::vector<Drawn> _drawn;
};

}  // namespace crayon
