// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Components keep their type look-ups in the object and their memory in a pool of blocks by size.
// These cases are where that can go wrong where a plain search and the plain heap could not: more
// types looked up than the object keeps, a found component removed or one added before it, and
// blocks of many sizes handed out again, on one thread and freed on another.
#include "platform/engine/BlockPool.h"
#include "platform/engine/Engine.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace lumora::engine;

namespace {

template<int N>
class Part final : public Component {
public:
    std::string_view class_name() const override { return "Part"; }
    char payload[16 * N] {};
};

class Base : public Component {
public:
    std::string_view class_name() const override { return "Base"; }
};
class Derived final : public Base {
public:
    std::string_view class_name() const override { return "Derived"; }
};

struct ComponentMemory : ::testing::Test {
    Engine engine;
    TestHost host { engine, 0.02 };
    Object* object = nullptr;

    void SetUp() override
    {
        engine.scenes().register_scene("S", [this](Scene& s) { object = &s.root().add_child("o"); });
        host.start("S");
        host.frame();
    }
};

}

TEST_F(ComponentMemory, LookUpsStayRightPastWhatTheObjectKeepsAndAfterChanges)
{
    auto& p1 = object->add<Part<1>>();
    auto& p3 = object->add<Part<3>>();
    // Six types asked for, two of them absent: more than the object keeps answers for.
    EXPECT_EQ(object->get<Part<1>>(), &p1);
    EXPECT_EQ(object->get<Part<2>>(), nullptr);
    EXPECT_EQ(object->get<Part<3>>(), &p3);
    EXPECT_EQ(object->get<Part<4>>(), nullptr);
    EXPECT_EQ(object->get<Base>(), nullptr);
    EXPECT_EQ(object->get<Derived>(), nullptr);
    // An absent type added later is found; a base type finds its derived component.
    auto& d = object->add<Derived>();
    auto& p2 = object->add<Part<2>>();
    EXPECT_EQ(object->get<Part<2>>(), &p2);
    EXPECT_EQ(object->get<Base>(), &d);
    EXPECT_EQ(object->get<Derived>(), &d);
    // A second component of a type: the first stays the answer until it is removed.
    auto& second = object->add<Part<1>>();
    EXPECT_EQ(object->get<Part<1>>(), &p1);
    object->remove(p1);
    EXPECT_EQ(object->get<Part<1>>(), &second);
    object->remove(second);
    EXPECT_EQ(object->get<Part<1>>(), nullptr);
    EXPECT_EQ(object->get<Part<3>>(), &p3);
    host.frame();
}

TEST_F(ComponentMemory, RemovedComponentsGiveTheirMemoryToTheNextOnesIntact)
{
    // Components of several sizes made, filled, removed and made again over a few frames: each
    // keeps what was written into it, whatever block it was given.
    std::vector<Component*> made;
    auto fill = [](Component* c, std::uint8_t mark) {
        if (auto* p = dynamic_cast<Part<1>*>(c))
            std::memset(p->payload, mark, sizeof p->payload);
        else if (auto* p = dynamic_cast<Part<4>*>(c))
            std::memset(p->payload, mark, sizeof p->payload);
    };
    auto intact = [](Component* c, std::uint8_t mark) {
        auto same = [mark](char const* bytes, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                if (static_cast<std::uint8_t>(bytes[i]) != mark)
                    return false;
            }
            return true;
        };
        if (auto* p = dynamic_cast<Part<1>*>(c))
            return same(p->payload, sizeof p->payload);
        if (auto* p = dynamic_cast<Part<4>*>(c))
            return same(p->payload, sizeof p->payload);
        return false;
    };
    for (int round = 0; round < 3; ++round) {
        made.clear();
        for (int i = 0; i < 200; ++i) {
            Object& holder = object->add_child("h");
            Component* c = i % 2 ? static_cast<Component*>(&holder.add<Part<1>>()) : &holder.add<Part<4>>();
            fill(c, static_cast<std::uint8_t>(i));
            made.push_back(c);
        }
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_TRUE(intact(made[i], static_cast<std::uint8_t>(i))) << "round " << round << " component " << i;
        while (object->child_count() > 0)
            object->child(0).destroy();
        host.frame();
    }
}

TEST(BlockPool, BlocksOfEverySizeAreSeparateAndMayBeFreedOnAnotherThread)
{
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (std::size_t size = 1; size <= 2100; size += 37) {
        auto* block = static_cast<unsigned char*>(BlockPool::allocate(size));
        std::memset(block, static_cast<int>(size % 251), size);
        blocks.emplace_back(block, size);
    }
    for (auto const& [block, size] : blocks) {
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(block[i], size % 251) << "block of " << size;
    }
    std::thread other([&] {
        for (auto const& [block, size] : blocks)
            BlockPool::release(block, size);
    });
    other.join();
    // This thread's lists are untouched by the other's releases; new blocks are whole again.
    for (std::size_t size = 1; size <= 2100; size += 37) {
        void* block = BlockPool::allocate(size);
        std::memset(block, 0, size);
        BlockPool::release(block, size);
    }
}
