#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/content_check.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/render/material.h"

namespace crayon {

// The palette's colour names.
enum class CrayonColors { Red = 0, Green = 1, Blue = 2, Yellow = 3, Purple = 4, Pink = 5, Cyan = 6 };
// How many colours there are (CrayonColors runs 0 .. kCrayonColorCount - 1).
inline constexpr int kCrayonColorCount = 7;

// One colour of the palette: its part material and the colour of its ground trail.
struct ColorMaterialIndex {
    CrayonColors MatColor = CrayonColors::Red;
    engine::AssetRef<engine::Material> Material;
    engine::Color TrailColor = engine::Color::White();

    void Fields(engine::FieldVisitor& visitor);
};

// The palette (the data asset "CrayonColors"). It is loaded once and shared by every part of a
// run, and so is its colour bag: random colours are drawn from the bag without an immediate
// repeat.
class CrayonColorData {
public:
    static constexpr const char* ResourceName = "CrayonColors";
    // The run's palette (loaded on first use); null with an error when the asset is missing.
    static std::shared_ptr<CrayonColorData> Load();

    std::vector<ColorMaterialIndex> ColorMaterialList;
    engine::AssetRef<engine::Material> RainbowPartMat;
    // Declared beside the part material; nothing wears them.
    engine::AssetRef<engine::Material> RainbowTipMat;
    engine::AssetRef<engine::Material> RainbowBackMat;

    void Fields(engine::FieldVisitor& visitor);
    // Every entry names a colour of CrayonColors.
    void CheckContent(engine::ContentCheck& check) const;

    // Draws from the bag; the bag is refilled with every colour but the one drawn last. With a
    // single colour in the palette that colour is drawn again; with none, the last colour
    // (Red before any draw) is returned.
    CrayonColors GetRandomColor();
    // The first entry of that colour, else the first entry (null / white for an empty palette).
    engine::Material* GetMaterialByColor(CrayonColors color) const;
    std::shared_ptr<engine::Material> GetSharedMaterialByColor(CrayonColors color) const;
    engine::Color GetTrailColorByColor(CrayonColors color) const;

    // State of the bag (tests, the debug console).
    const std::vector<CrayonColors>& Bag() const { return _tempColorsList; }
    CrayonColors LastColorGiven() const { return _lastMaterialGiven; }

private:
    const ColorMaterialIndex* Find(CrayonColors color) const;

    std::vector<CrayonColors> _tempColorsList;
    CrayonColors _lastMaterialGiven = CrayonColors::Red;
};

}  // namespace crayon
