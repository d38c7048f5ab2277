// The end of a stage as it plays out: the delivery that reaches the goal stops the music, the camera's
// timeline has the winner dance and then everybody else take a defeat pose (a character knocked over just
// before the end too), and the jingle over it is the player's win or the player's defeat.
#include "game/camera/camera_move.h"
#include "game/ui/window_manager.h"
#include "stage_play.h"

using namespace gametest;

namespace {

class Ending : public StagePlay {
public:
    // The player, carrying two, runs into the neighbour, which carries one, and knocks it over.
    // Then the player walks on into its own docking spot with the delivery that reaches the goal.
    CharacterStats* PlayerWinsRightAfterACrush() {
        AiBehaviour* crushed = Neighbour();
        ParkAtDock(crushed);
        Carry(crushed->stats.get(), Shelf(ItemValue::Low));
        Carry(player(), Shelf(ItemValue::Mid));
        player()->truck->currentScore = stage()->goalScore - player()->score;
        RunInto(crushed->stats.get());
        if (!crushed->stats->isStuned) {
            ADD_FAILURE() << "the player did not knock the neighbour over";
            return nullptr;
        }
        const bool ended = StepUntil(
            [&] {
                const Vector3 to = Dock(player()) - player()->transform().position();
                Steer({to.x, to.z});
                return gm()->State() == GameState::End;
            },
            4);
        Steer({});
        if (!ended) ADD_FAILURE() << "the player never delivered";
        return ended ? player() : nullptr;
    }
    // The player, carrying one, runs into the neighbour, which carries two, and is knocked over; right
    // after, another rival walks into its docking spot with the delivery that reaches the goal.
    CharacterStats* RivalWinsRightAfterThePlayerIsCrushed() {
        AiBehaviour* heavier = Neighbour();
        ParkAtDock(heavier);
        Carry(heavier->stats.get(), Shelf(ItemValue::Mid));
        Carry(player(), Shelf(ItemValue::Low));
        RunInto(heavier->stats.get());
        Steer({});
        if (!player()->isStuned) {
            ADD_FAILURE() << "the neighbour did not knock the player over";
            return nullptr;
        }
        AiBehaviour* w = rival(0) == heavier ? rival(1) : rival(0);
        Carry(w->stats.get(), Shelf(ItemValue::Low));
        w->stats->truck->currentScore = stage()->goalScore - w->stats->score;
        Place(w->stats.get(), Dock(w->stats.get()) + Vector3{0, 0, 3}, {0, 0, -1});
        w->SetState(AIState::GoTruck);
        if (!StepUntil([] { return gm()->State() == GameState::End; }, 4)) {
            ADD_FAILURE() << "the rival never delivered";
            return nullptr;
        }
        return w->stats.get();
    }

protected:
    // The player comes from 3 in front of the other's docking spot and runs into it.
    void RunInto(CharacterStats* other) {
        Place(player(), Dock(other) + Vector3{0, 0, 3}, {0, 0, -1});
        Steer({0, -1});
        StepUntil([&] { return player()->isStuned || other->isStuned; }, 2);
    }
    std::vector<CharacterStats*> Everybody() {
        std::vector<CharacterStats*> all{player()};
        for (auto& ai : stage()->Ais)
            all.push_back(ai.get());
        return all;
    }
    static bool ResultShown() {
        WindowManager* wm = WindowManager::Instance();
        return wm && (wm->currentWindow() == Windows::Win || wm->currentWindow() == Windows::Defeated);
    }
    static Animator* Anim(CharacterStats* c) { return c->GetComponentInChildren<Animator>(); }
};

TEST_F(Ending, TheWinnerDancesTheOthersTakeDefeatPosesOverThePlayersJingle) {
    struct Case {
        const char* what;
        CharacterStats* (Ending::*arrange)();
        bool playerWins;
    };
    const Case cases[] = {
        {"the player wins right after knocking a rival over", &Ending::PlayerWinsRightAfterACrush, true},
        {"a rival wins right after the player is knocked over",
         &Ending::RivalWinsRightAfterThePlayerIsCrushed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData save;
        save.tutorialDone = true;
        ASSERT_NO_FATAL_FAILURE(Boot(save));
        AudioSource* music = sound()->bgmPlayer.get();
        ASSERT_NE(music, nullptr);
        EXPECT_FALSE(music->isPlaying()) << "music on the main screen";
        gm()->StartScene();
        // No music through the intro; it starts with play.
        bool silentIntro = true;
        ASSERT_TRUE(StepUntil(
            [&] {
                const bool play = GameManager::isStage && gm() && gm()->State() == GameState::Play;
                if (!play && SoundManager::Instance())
                    silentIntro = silentIntro && !sound()->bgmPlayer->isPlaying();
                return play;
            },
            20));
        EXPECT_TRUE(silentIntro);
        music = sound()->bgmPlayer.get();
        EXPECT_TRUE(music->isPlaying()) << "no music in play";
        // The jingles are told apart by their lengths.
        const float win = sound()->winSound->length(), lose = sound()->loseSound->length();
        ASSERT_GT(std::fabs(win - lose), 0.2f);

        CharacterStats* winner = (this->*c.arrange)();
        ASSERT_NE(winner, nullptr);
        ASSERT_EQ(gm()->winner.get(), winner);
        EXPECT_FALSE(music->isPlaying()) << "the music goes on after the end";
        auto* cam = world().FindObjectOfType<CameraMove>();
        ASSERT_NE(cam, nullptr);

        // Frame by frame from the end: when the dance and the defeat poses begin, and when the music
        // source sounds.
        int frame = 0, danceAt = -1, defeatAt = -1, soundFrom = -1, soundTo = -1;
        bool soundedTwice = false;
        while (frame < 10 * 60 && !ResultShown()) {
            world().Step(kDt);
            ++frame;
            if (danceAt < 0 && cam->isShowingDance) danceAt = frame;
            if (defeatAt < 0 && cam->isFirstWinnerMoveEnd) defeatAt = frame;
            if (music->isPlaying()) {
                soundedTwice = soundedTwice || (soundTo >= 0 && soundTo < frame - 1);
                if (soundFrom < 0) soundFrom = frame;
                soundTo = frame;
            }
            if (defeatAt > 0 && frame == defeatAt + 30) {
                // Half a second into the defeat poses, the winner is still dancing.
                for (CharacterStats* ch : Everybody()) {
                    SCOPED_TRACE(ch->gameObject().name);
                    ASSERT_NE(Anim(ch), nullptr);
                    EXPECT_EQ(Anim(ch)->GetCurrentStateName(), ch == winner ? "Dance" : "Defeated");
                }
            } else if (danceAt > 0 && frame == danceAt + 30) {
                EXPECT_EQ(Anim(winner)->GetCurrentStateName(), "Dance");
                for (CharacterStats* ch : Everybody())
                    if (ch != winner) {
                        EXPECT_NE(Anim(ch)->GetCurrentStateName(), "Defeated")
                            << ch->gameObject().name << " too early";
                    }
            }
        }
        ASSERT_GE(danceAt, 3 * 60); // counted from the frame after the one that ended the stage
        ASSERT_GT(defeatAt, danceAt);
        ASSERT_GE(frame, defeatAt + 30) << "the result screen came before the poses were seen";
        // One jingle: the win chord from the dance, or the defeat slide from the defeat poses.
        EXPECT_FALSE(soundedTwice);
        EXPECT_EQ(soundFrom, c.playerWins ? danceAt : defeatAt);
        EXPECT_NEAR((soundTo - soundFrom + 1) * kDt, c.playerWins ? win : lose, 2 * kDt);
    }
}

} // namespace
