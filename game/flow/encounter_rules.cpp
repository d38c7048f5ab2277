// What happens when a character meets money, an item, its truck's delivery result or another carrier.
#include "game/audio/sound_manager.h"
#include "game/camera/camera_move.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_limits.h"
#include "game/flow/game_manager.h"
#include "game/flow/stage.h"
#include "game/ui/in_game_window.h"
#include "game/world/lift_load.h"
#include "game/world/money.h"
#include "game/world/truck_script.h"

namespace game {

void GameManager::MoneyCollision(CharacterStats& unit, const Money& money) {
    // The sum stops at the limit of int instead of wrapping round to a negative balance.
    unit.money = engine::AddSaturated(unit.money, money.money);
    if (unit.CompareTag("Player")) {
        if (inGame) inGame->SetMoneyText();
        if (SoundManager* sm = SoundManager::Instance()) sm->PlayTakeMoney();
    }
}

// Returns true only when the item was bought. Money equal to the price is enough: 50 buys an item
// costing 50. The check has to come before getStack, which takes the payment without testing it.
bool GameManager::ItemCollsion(CharacterStats& unit, const ItemInfo& item) {
    if (gameState != GameState::Play || unit.money < item.price) return false;
    unit.getStack(item);
    if (LiftLoad* lift = unit.GetComponentInChildren<LiftLoad>()) lift->LiftPurchased(item);
    if (unit.CompareTag("Player"))
        if (SoundManager* sm = SoundManager::Instance()) sm->PlayTakeItem();
    if (inGame) inGame->SetMoneyText();
    return true;
}

bool GameManager::IsEnd(CharacterStats& unit) {
    // Once the state is End, later calls return false, so the first truck to reach the goal keeps
    // the win and the reward is not worked out again.
    if (gameState == GameState::End || !unit.truck || !curStageInfo) return false;
    if (unit.truck->currentScore < curStageInfo->goalScore) return false;
    // Worked out wide: a truck far past the goal pays the most diamonds there are, not a negative sum.
    additionalReward =
        AddDiamonds(0, static_cast<long long>(unit.truck->currentScore) - curStageInfo->goalScore + 100);
    SetState(GameState::End);
    EndingScene(&unit);
    return true;
}

namespace {
bool IsTank(const CharacterStats& s) {
    return s.stats && (s.stats->type == UnitType::Ai_Tank || s.stats->type == UnitType::Ai_Tank2);
}
// Goes by the unit type in the stats record, while the money and item pickups go by the "Player"
// tag; the player's object needs both.
bool IsPlayer(const CharacterStats& s) {
    return s.stats && s.stats->type == UnitType::Player;
}
} // namespace

// The larger stack wins. With stacks of 7 for A and 4 for B, B drops its load and is pushed along
// dB, which points from A to B and so away from the winner. Equal stacks change nothing.
void GameManager::DecideTrayCollision(engine::GameObject& a, engine::GameObject& b) {
    CharacterStats* A = a.GetComponentInParent<CharacterStats>();
    CharacterStats* B = b.GetComponentInParent<CharacterStats>();
    if (!A || !B || A == B) return;
    // A character that is still stunned can neither lose its stack again nor win an encounter.
    if (A->isStuned || B->isStuned) return;
    engine::Vector3 pa = A->transform().position(), pb = B->transform().position();
    engine::Vector3 dA = (pa - pb).normalized();
    engine::Vector3 dB = (pb - pa).normalized();
    const int sA = A->itemStack, sB = B->itemStack;
    CharacterStats* loser = nullptr;
    if (sA == 0 && sB == 0) return;
    if (sA == 0) {
        world().log().Info("a가 돈을 흘림");
        return;
    }
    if (sB == 0) {
        world().log().Info("b가 돈을 흘림");
        return;
    }
    if (sA == sB) {
        world().log().Info("같아서 아무일도 일어나지 않아요");
        return;
    }
    CharacterStats* winnerUnit = sA > sB ? A : B;
    loser = sA > sB ? B : A;
    if (IsTank(*winnerUnit))
        if (auto* ai = winnerUnit->GetComponent<AiBehaviour>()) ai->isCrush = true;
    loser->DropItem(loser == B ? dB : dA);

    // Encounters between two rivals are settled above without shaking the camera, making a sound
    // or showing anything in the player's window.
    if (IsPlayer(*A) || IsPlayer(*B)) {
        if (CameraMove* cam = mainCam ? mainCam.get() : world().FindObjectOfType<CameraMove>())
            cam->ShakeCamera(1.5f, 0.4f, 0.2f);
        SoundManager* sm = SoundManager::Instance();
        if (sm) {
            sm->Vibrate();
            if (IsPlayer(*winnerUnit))
                sm->PlayCrushWin();
            else
                sm->PlayCrushLose();
        }
        if (inGame) inGame->PlayerCrush(IsPlayer(*winnerUnit));
    }
}

} // namespace game
