// The one way work comes back from worker threads: ends run at a drain, on the main thread, in
// submission order per source, and only while their owner is there.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "platform/hand_back.h"

namespace wf {
namespace {

class HandBackTest : public ::testing::Test {
  protected:
    // The ticket of one job of `source` whose end records `name`.
    HandBack::Ticket job(HandBack::Source& source, const std::string& name, JobOwner owner) {
        return source.submit(std::move(owner), [this, name] { ends.push_back(name); });
    }
    HandBack::Ticket job(HandBack::Source& source, const std::string& name) {
        return job(source, name, owner);
    }
    // ran() from another thread, as a worker says it.
    static void ranOnAWorker(HandBack::Ticket& ticket) {
        std::thread([&] { ticket.ran(); }).join();
    }

    HandBack handBack;
    Lifetime owner;
    std::vector<std::string> ends;
};

TEST_F(HandBackTest, EndsRunAtADrainInTheOrderTheirSourceSubmittedThem) {
    HandBack::Source pictures(handBack), disk(handBack);
    HandBack::Ticket p1 = job(pictures, "p1"), p2 = job(pictures, "p2"), p3 = job(pictures, "p3");
    HandBack::Ticket d1 = job(disk, "d1");
    ranOnAWorker(p3);
    ranOnAWorker(p2);
    ranOnAWorker(d1);
    EXPECT_TRUE(ends.empty()) << "nothing runs before a drain";
    handBack.drain();
    EXPECT_EQ(ends, (std::vector<std::string>{"d1"})) << "p1 has not ended: p2 and p3 wait behind it";
    EXPECT_FALSE(pictures.waitUntilSettled(0));
    ranOnAWorker(p1);
    EXPECT_TRUE(pictures.waitUntilSettled(0));
    handBack.drain();
    EXPECT_EQ(ends, (std::vector<std::string>{"d1", "p1", "p2", "p3"}));
    handBack.drain();
    EXPECT_EQ(ends.size(), 4u) << "each end runs once";

    // An end may submit more; what it submits comes out of a later drain.
    std::optional<HandBack::Ticket> again;
    HandBack::Ticket first = pictures.submit(owner, [&] {
        again.emplace(job(pictures, "again"));
        again->ran();
    });
    first.ran();
    handBack.drain();
    EXPECT_EQ(ends.back(), "p3");
    handBack.drain();
    EXPECT_EQ(ends.back(), "again");
}

TEST_F(HandBackTest, AnEndWhoseOwnerWentNeverRunsAndHoldsNothingBehindIt) {
    Engine engine;
    GameObject* screen = engine.createObject("screen");
    auto gone = std::make_unique<Lifetime>();
    struct Case {
        const char* name;
        std::function<JobOwner()> owner;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"a scene object destroyed", [&] { return JobOwner(Ref<GameObject>(screen)); },
         [&] { engine.destroy(screen); }},
        {"a lifetime ended", [&] { return JobOwner(*gone); }, [&] { gone.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        HandBack::Source source(handBack);
        HandBack::Ticket first = job(source, "first", c.owner());
        HandBack::Ticket second = job(source, "second");
        second.ran();
        c.end();
        handBack.drain();
        EXPECT_EQ(ends, (std::vector<std::string>{"second"})) << "the first's owner went before it ended";
        first.ran();  // its work may still finish
        handBack.drain();
        EXPECT_EQ(ends, (std::vector<std::string>{"second"}));
    }
}

TEST_F(HandBackTest, ATicketDroppedUnrunOrASourceOrHandBackThatWentRunsNoEnd) {
    HandBack::Source source(handBack);
    { HandBack::Ticket thrownAway = job(source, "thrown away"); }
    HandBack::Ticket kept = job(source, "kept");
    kept.ran();
    handBack.drain();
    EXPECT_EQ(ends, (std::vector<std::string>{"kept"})) << "a queued job thrown away holds nothing back";

    auto shortLived = std::make_unique<HandBack::Source>(handBack);
    HandBack::Ticket ended = job(*shortLived, "of a source that went");
    HandBack::Ticket late = job(*shortLived, "posted after its source went");
    ended.ran();
    shortLived.reset();
    late.ran();
    handBack.drain();
    EXPECT_EQ(ends, (std::vector<std::string>{"kept"}));

    // Workers may outlive the program's way back; what they post then goes nowhere.
    auto gone = std::make_unique<HandBack>();
    auto orphan = std::make_unique<HandBack::Source>(*gone);
    HandBack::Ticket outliving = job(*orphan, "after its hand-back went");
    gone.reset();
    outliving.ran();
    orphan.reset();
    EXPECT_EQ(ends, (std::vector<std::string>{"kept"}));
}

}  // namespace
}  // namespace wf
