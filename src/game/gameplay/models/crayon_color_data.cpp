/*
 * Holds the lookups and the random draw of the crayon palette. Lookups by colour go through Find,
 * which falls back to the first entry, so an unlisted colour still gets a material and a trail
 * colour. Random draws empty a bag of colours that lives in the shared asset, so each caller that
 * draws advances the same bag.
 */
#include "src/game/gameplay/models/crayon_color_data.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace crayon {

void ColorMaterialIndex::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("MatColor", MatColor);
    visitor.Visit("Material", Material);
    visitor.Visit("TrailColor", TrailColor);
}

void CrayonColorData::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("ColorMaterialList", ColorMaterialList);
    visitor.Visit("RainbowPartMat", RainbowPartMat);
    visitor.Visit("RainbowTipMat", RainbowTipMat);
    visitor.Visit("RainbowBackMat", RainbowBackMat);
}

void CrayonColorData::CheckContent(engine::ContentCheck& check) const {
    // Each entry is checked by itself so that an error names its position in the list.
    for (size_t i = 0; i < ColorMaterialList.size(); ++i)
        check.Indexes("ColorMaterialList[" + std::to_string(i) + "].MatColor",
                      std::vector<int>{static_cast<int>(ColorMaterialList[i].MatColor)}, kCrayonColorCount, "colour");
}

std::shared_ptr<CrayonColorData> CrayonColorData::Load() {
    return engine::Resources::Load<CrayonColorData>(ResourceName);
}

// Drawing removes the colour from the bag, so a listed colour does not return before the refill.
// With Red, Green and Blue and nothing drawn yet, the first bag is Green and Blue, because the
// last colour starts as Red. If Blue and then Green are drawn, the next bag is Red and Blue.
CrayonColors CrayonColorData::GetRandomColor() {
    if (_tempColorsList.empty()) {
        for (const ColorMaterialIndex& entry : ColorMaterialList)
            if (entry.MatColor != _lastMaterialGiven) _tempColorsList.push_back(entry.MatColor);
        // A palette of one colour has nothing else to offer: it repeats.
        if (_tempColorsList.empty())
            for (const ColorMaterialIndex& entry : ColorMaterialList) _tempColorsList.push_back(entry.MatColor);
        if (_tempColorsList.empty()) return _lastMaterialGiven;
    }
    // The upper bound has to be exclusive: an index equal to the size would read and erase past
    // the end.
    const int index = engine::Random::Range(0, static_cast<int>(_tempColorsList.size()));
    const CrayonColors color = _tempColorsList[static_cast<size_t>(index)];
    _lastMaterialGiven = color;
    _tempColorsList.erase(_tempColorsList.begin() + index);
    return color;
}

// The pointer leads into ColorMaterialList and goes stale when that list is changed.
const ColorMaterialIndex* CrayonColorData::Find(CrayonColors color) const {
    for (const ColorMaterialIndex& entry : ColorMaterialList)
        if (entry.MatColor == color) return &entry;
    return ColorMaterialList.empty() ? nullptr : &ColorMaterialList.front();
}

engine::Material* CrayonColorData::GetMaterialByColor(CrayonColors color) const {
    const ColorMaterialIndex* entry = Find(color);
    return entry ? entry->Material.Get() : nullptr;
}

std::shared_ptr<engine::Material> CrayonColorData::GetSharedMaterialByColor(CrayonColors color) const {
    const ColorMaterialIndex* entry = Find(color);
    return entry ? entry->Material.Shared() : nullptr;
}

engine::Color CrayonColorData::GetTrailColorByColor(CrayonColors color) const {
    const ColorMaterialIndex* entry = Find(color);
    return entry ? entry->TrailColor : engine::Color::White();
}

}  // namespace crayon
