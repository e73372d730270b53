// Long child lists are indexed; the index must give exactly the answers of a sibling walk.
// A seeded random run of adds, removals, Sets and Copies is checked against a plain list.
#include "EntryTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int32_t Base = 100 * MHz;
constexpr int FrequencyPool = 40; // few values, so that equal frequencies meet often
constexpr int Steps = 3000;

struct ModelChild {
    std::string Name;
    int32_t Lower, Upper;
};

class Model {
public:
    std::vector<ModelChild> Children;

    // Where Add puts a single frequency: in place of the first equal one, else at the end.
    void Add(ModelChild c) {
        if (c.Lower == c.Upper)
            for (ModelChild& m : Children)
                if (m.Lower == m.Upper && m.Lower == c.Lower) {
                    m = c;
                    return;
                }
        Children.push_back(c);
    }
    bool HasOtherSingle(std::size_t except, int32_t freq) const {
        for (std::size_t i = 0; i < Children.size(); ++i)
            if (i != except && Children[i].Lower == freq && Children[i].Upper == freq) return true;
        return false;
    }
};

void ExpectSame(const FreqEntry& parent, const Model& model, int step) {
    std::vector<ModelChild> got;
    for (const FreqEntry* c = parent.GetFirstChild(); c; c = c->GetNext())
        got.push_back({c->GetName(), c->GetMinFreq(), c->GetMaxFreq()});
    ASSERT_EQ(got.size(), model.Children.size()) << "step " << step;
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].Name, model.Children[i].Name) << "step " << step << " child " << i;
        ASSERT_EQ(got[i].Lower, model.Children[i].Lower) << "step " << step << " child " << i;
        ASSERT_EQ(got[i].Upper, model.Children[i].Upper) << "step " << step << " child " << i;
    }
}

TEST(ChildIndex, AgreesWithASiblingWalkThroughEveryKindOfChange) {
    std::mt19937 random(20261220);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Half the frequencies come from a small pool, half rise above all before them.
    int32_t rising = Base + FrequencyPool * 12500;
    auto freq = [&] { return pick(2) ? Base + pick(FrequencyPool) * 12500 : rising += 12500; };
    FreqEntry parent;
    parent.Store("Parent", Base, 2 * Base, 12500, 0);
    Model model;
    int serial = 0;
    for (int step = 0; step < Steps; ++step) {
        std::string name = Numbered("e", serial++);
        int n = static_cast<int>(model.Children.size());
        int op = n == 0 ? 0 : pick(6);
        int i = n == 0 ? 0 : pick(n);
        FreqEntry* child = parent.GetChild(i);
        if (op <= 1) { // a new single frequency (twice as often: the list grows)
            int32_t f = freq();
            AddChild(parent, name, f, f);
            model.Add({name, f, f});
        } else if (op == 2) { // a new range
            int32_t f = freq();
            AddChild(parent, name, f, f + 5000);
            model.Add({name, f, f + 5000});
        } else if (op == 3) { // cut out, destroyed
            delete child;
            model.Children.erase(model.Children.begin() + i);
        } else if (op == 4) { // Set to another single frequency, refused when taken
            int32_t f = freq();
            int result = child->Set(child->GetName(), f, f, 12500, 0);
            bool taken = model.HasOtherSingle(static_cast<std::size_t>(i), f);
            ASSERT_EQ(result, taken ? 0 : 1) << "step " << step;
            if (result) model.Children[i].Lower = model.Children[i].Upper = f;
        } else { // Copy: no checks, so equal single frequencies can come about
            int32_t f = freq();
            child->Copy(*MakeEntry(name, f, f));
            model.Children[i] = {name, f, f};
        }
        ExpectSame(parent, model, step);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(ChildIndex, ListsBuiltInRisingOrderStillFindEveryFrequency) {
    FreqEntry parent;
    parent.Store("Parent", Base, 2 * Base, 12500, 0);
    for (int i = 0; i < 100; ++i)
        AddChild(parent, Numbered("c", i), Base + i, Base + i);
    AddChild(parent, "replaces c40", Base + 40, Base + 40);
    EXPECT_EQ(parent.GetChild(40)->GetName(), "replaces c40");
    EXPECT_EQ(parent.GetChild(99)->GetName(), "c99");
    FreqEntry* c70 = parent.GetChild(70);
    EXPECT_EQ(c70->Set("c70", Base + 60, Base + 60, 12500, 0), 0) << "c60 has it";
    EXPECT_EQ(c70->Set("c70", Base + 100, Base + 100, 12500, 0), 1);
    AddChild(parent, "replaces c70", Base + 100, Base + 100);
    EXPECT_EQ(parent.GetChild(70)->GetName(), "replaces c70");
}

TEST(ChildIndex, MovingAChildOutAndBackKeepsTheIndexExact) {
    FreqEntry parent;
    parent.Store("Parent", Base, 2 * Base, 12500, 0);
    FreqEntry other;
    other.Store("Other", Base, 2 * Base, 12500, 0);
    for (int i = 0; i < 50; ++i)
        AddChild(parent, Numbered("c", i), Base + i, Base + i);
    FreqEntry* last = parent.GetChild(49);
    ASSERT_EQ(other.Add(last), 1);
    AddChild(parent, "new last", Base + 100, Base + 100);
    EXPECT_EQ(parent.GetChild(49)->GetName(), "new last");
    EXPECT_EQ(parent.GetChild(49)->GetPrev(), parent.GetChild(48));
    ASSERT_EQ(parent.Add(last), 1);
    EXPECT_EQ(parent.GetChild(50), last);
    AddChild(parent, "replaces c49", Base + 49, Base + 49);
    EXPECT_EQ(parent.GetChild(50)->GetName(), "replaces c49");
    EXPECT_EQ(other.GetFirstChild(), nullptr);
}

} // namespace
