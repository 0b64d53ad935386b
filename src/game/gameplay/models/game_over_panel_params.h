#pragma once

#include <functional>
#include <memory>
#include <string>

#include "src/game/gameplay/models/game_content_types.h"
#include "src/kit/navigation/models/panel_params.h"

namespace crayon {

// What the game over panel shows and credits. EarnedCoin −1 asks the panel to derive the amount
// itself; the panel overwrites it with the final amount when it opens.
class GameOverPanelParams : public PanelParams {
public:
    GameOverPanelParams(bool isSuccess, int earnedCoin, std::function<void()> onCompleted = {})
        : PanelParams(GameContentTypes::GameOverPanel),
          IsSuccess(isSuccess),
          EarnedCoin(earnedCoin),
          OnCompleted(std::move(onCompleted)) {}

    bool IsSuccess;
    int EarnedCoin;
    std::function<void()> OnCompleted;

    std::shared_ptr<PanelParams> CreateShallowCopy() const override {
        return std::make_shared<GameOverPanelParams>(*this);
    }
    std::string ToString() const override {
        return "GameOverPanelParams(" + std::string(IsSuccess ? "True" : "False") + ", " + std::to_string(EarnedCoin) +
               ")";
    }
};

}  // namespace crayon
