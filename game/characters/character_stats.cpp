/*
 * Keeps what a character carries and owns, and moves it on: getStack books a purchase, LoadUp
 * delivers to the truck, DropItem scatters the load. Numbers and boxes are separate: on delivery
 * itemStack and score are settled at once, while the boxes in LiftLoad::purchaseds leave one by
 * one in a coroutine. That list is shared, so purchases and drops may change it between two steps.
 * Rivals and the player use the same methods, which look up AiBehaviour or PlayerController where
 * the two differ.
 */
#include "game/characters/character_stats.h"

#include "engine/core/saturating.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/audio/sound_manager.h"
#include "game/camera/camera_move.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/anim_params.h"
#include "game/characters/player_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_object_pool.h"
#include "game/world/box.h"
#include "game/world/lift_load.h"
#include "game/world/truck_script.h"

#include <algorithm>
#include <limits>

namespace game {

void CharacterStats::Reflect(engine::TypeBuilder<CharacterStats>& t) {
    t.Field("itemStack", &CharacterStats::itemStack)
        .Field("score", &CharacterStats::score)
        .Field("money", &CharacterStats::money)
        .Field("speed", &CharacterStats::speed)
        .Field("isStuned", &CharacterStats::isStuned)
        .Field("truck", &CharacterStats::truck)
        .Field("stats", &CharacterStats::stats);
}

void CharacterStats::Awake() {
    if (stats) speed = stats->speed;
    rigid = GetComponent<engine::Rigidbody>();
}

// The price is not checked against the money here. An item of value 0 adds 1 to the stack and one
// of value 2 adds 3; the saturating sums stop at the int limits instead of overflowing.
void CharacterStats::getStack(const ItemInfo& item) {
    money = engine::SubSaturated(money, item.price);
    itemStack = engine::AddSaturated(itemStack, static_cast<int>(item.value) + 1);
    score = engine::AddSaturated(score, item.itemScore);
}

void CharacterStats::LoadUp() {
    AnimTrigger(FindAnimator(gameObject()), "Push");
    if (truck) {
        // Height is left out below so that the character turns without tilting.
        engine::Vector3 d = truck->transform().position() - transform().position();
        transform().SetRotation(engine::Quaternion::LookRotation({d.x, 0, d.z}));
    }
    if (GetComponent<PlayerController>())
        if (CameraMove* cam = world().FindObjectOfType<CameraMove>()) cam->StartSaveLoadCamMove();
    StartCoroutine(CoLoadUp());
}

// Pays the whole score to the truck first, then sends the boxes over one at a time. Because score
// is zeroed before the first wait, purchases made during the unloading count from nothing and are
// settled box by box through HandOver.
engine::Routine CharacterStats::CoLoadUp() {
    if (truck) truck->SavePurchased(score);
    itemStack = 0;
    score = 0;
    if (GameManager* gm = GameManager::GM()) gm->IsEnd(*this);

    LiftLoad* lift = GetComponentInChildren<LiftLoad>();
    if (!lift) co_return;
    // The same list the holder appends to: boxes bought meanwhile are unloaded too.
    std::vector<engine::Ref<engine::GameObject>>& purchasedList = lift->purchaseds;
    // The count fixes the pace: 5 boxes give 2 / 4 = 0.5 s between them, so the last leaves about
    // 2 s after the first. Boxes added later keep that pace and lengthen the run.
    const size_t n = purchasedList.size();
    // The boxes whose score was credited above; a box bought later takes its own score along (the pool
    // may hand the same box out again meanwhile, so each credited box is struck off as it leaves).
    std::vector<engine::Ref<engine::GameObject>> credited = purchasedList;
    for (auto& box : purchasedList)
        if (auto* rb = box ? box->GetComponent<engine::Rigidbody>() : nullptr) {
            // Loose on the tray now: the column sinks as boxes are taken from below.
            rb->isKinematic = false;
            rb->constraints = engine::RigidbodyConstraints::FreezePositionXZ;
        }
    // With one box the spacing has no finite value: that box leaves at once and the routine ends.
    const float term = n > 1 ? 2.0f / static_cast<float>(n - 1) : std::numeric_limits<float>::infinity();

    while (!purchasedList.empty()) {
        // Boxes scattered by a drop meanwhile took their score with them.
        std::erase_if(credited, [&](const engine::Ref<engine::GameObject>& c) {
            return std::find(purchasedList.begin(), purchasedList.end(), c) == purchasedList.end();
        });
        engine::Ref<engine::GameObject> box = purchasedList.front();
        purchasedList.erase(purchasedList.begin());
        if (box) {
            const ItemInfo* info = nullptr;
            if (auto* b = box->GetComponent<Box>()) info = b->itemInfo;
            if (GameObjectPool* pool = GameObjectPool::Instance(world()); pool && info)
                pool->ReturnObject(BoxTagFor(info->value), box.get());
            if (auto* rb = box->GetComponent<engine::Rigidbody>())
                rb->constraints = engine::RigidbodyConstraints::FreezeAll;
            if (truck && info)
                if (auto* load = truck->GetComponentInChildren<LiftLoadTruck>()) load->LiftPurchased(*info);
            if (auto it = std::find(credited.begin(), credited.end(), box); it != credited.end())
                credited.erase(it);
            else if (info)
                HandOver(*info);
            GameManager* gm = GameManager::GM();
            // Before the end only the player's boxes are heard; at the end everyone's are.
            if ((gm && gm->State() == GameState::End) || (stats && stats->type == UnitType::Player))
                if (SoundManager* sm = SoundManager::Instance()) sm->PlayLoadTruck();
        }
        if (!(term < std::numeric_limits<float>::infinity())) co_return;
        co_await engine::Seconds(term);
    }
}

// Settles one box bought during the unloading by undoing what getStack added: an item of value 1
// and score 30 lowers the stack by 2 and the score by 30, and the truck gains 30. The clamps keep
// both at 0 or above.
void CharacterStats::HandOver(const ItemInfo& item) {
    itemStack = std::max(0, itemStack - (static_cast<int>(item.value) + 1));
    score = std::max(0, score - item.itemScore);
    if (!truck) return;
    truck->SavePurchased(item.itemScore);
    if (GameManager* gm = GameManager::GM()) gm->IsEnd(*this);
}

void CharacterStats::DropItem(engine::Vector3 forceFoward) {
    if (LiftLoad* lift = GetComponentInChildren<LiftLoad>()) {
        for (auto& box : lift->purchaseds) {
            if (!box) continue;
            auto* rb = box->GetComponent<engine::Rigidbody>();
            if (rb) rb->constraints = engine::RigidbodyConstraints::None;
            // A quarter turn about z makes the x part of the push point up, (1, 0, 0) becoming (0,
            // 1, 0), while its z part stays level. The random blend between yaws of -30 and 30
            // degrees then varies the direction from box to box.
            engine::Vector3 v = engine::Quaternion::Euler(0, 0, 90) * forceFoward;
            engine::Vector3 a = engine::Quaternion::Euler(0, -30, 0) * v;
            engine::Vector3 b = engine::Quaternion::Euler(0, 30, 0) * v;
            float t = world().random().Range(0.0f, 1.0f);
            engine::Vector3 d = (a + (b - a) * t).normalized();
            if (rb) {
                rb->isKinematic = false;
                rb->AddForce(d * 7.0f);
            }
            box->transform().SetParent(nullptr, true);
            if (auto* bx = box->GetComponent<Box>()) bx->BoxToItem();
        }
        // CoLoadUp may be working through this same list; emptying it ends that loop at its next
        // step.
        lift->purchaseds.clear();
    }
    itemStack = 0;
    score = 0;
    // For a rival this disables the agent before the push below, so the agent does not steer
    // against it.
    if (auto* ai = GetComponent<AiBehaviour>())
        ai->CrushInit();
    else if (auto* pc = GetComponent<PlayerController>())
        pc->CrushInit();
    transform().SetRotation(engine::Quaternion::LookRotation(-forceFoward));
    if (rigid) rigid->AddForce(forceFoward * 7.0f);
    // While this is set AnimationController::CheckGameOver ignores the push clip's event; a rival
    // clears it in SutnedUpdate.
    isStuned = true;
}

void CharacterStats::EndAnimation(bool isWin) {
    auto* ai = GetComponent<AiBehaviour>();
    if (isWin) {
        if (ai) {
            ai->CrushInit();
            AnimTrigger(ai->animator.get(), "Dance");
            ai->AIStop();
        } else if (auto* pc = GetComponent<PlayerController>()) {
            AnimTrigger(pc->animator.get(), "Dance");
        }
        return;
    }
    if (ai) {
        // CrushInit leaves the rival in Stuned, and its Update runs no state handler while the
        // game is at End, so the stun does not time out there.
        ai->CrushInit();
        ai->SetDeafeatAnimation();
    } else if (auto* pc = GetComponent<PlayerController>()) {
        AnimTrigger(pc->animator.get(), "Defeated");
    }
}

void CharacterStats::BoxUnFreeze() {
    LiftLoad* lift = GetComponentInChildren<LiftLoad>();
    if (!lift) return;
    for (auto& box : lift->purchaseds) {
        if (!box) continue;
        auto* rb = box->GetComponent<engine::Rigidbody>();
        if (!rb) continue;
        rb->constraints = engine::RigidbodyConstraints::None;
        rb->isKinematic = false;
        float r1 = world().random().Range(-3.0f, 3.0f), r2 = world().random().Range(-3.0f, 3.0f);
        // The fixed 5 upward against at most 3 sideways on each axis keeps the throw within about
        // 40 degrees of vertical.
        rb->AddForce(engine::Vector3{r1, 5, r2}.normalized() * 20.0f);
    }
    if (auto* c = lift->GetComponent<engine::Collider>()) c->SetEnabled(false);
}

} // namespace game
