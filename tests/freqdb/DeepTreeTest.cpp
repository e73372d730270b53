// Trees far deeper than any stack could follow level by level (cut and paste can deepen a tree
// without limit): every walk over them goes by the links, so freeing, counting, flattening,
// copying, saving, reading and walking in tree order all reach the bottom.
#include "FreqFile.h"
#include "FreqFileTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Deeper than a walk that recursed once per level survives on an 8 MB stack.
constexpr int Depth = 100000;
constexpr int32_t LeafHz = 145500000;

// Depth ranges under top, each holding the next, the deepest holding one single frequency;
// returns that single frequency. Each Add is of a new entry at the bottom, as a file is read.
FreqEntry* AddChain(FreqEntry& top, int depth) {
    FreqEntry* e = &top;
    for (int level = 1; e && level <= depth; ++level)
        e = AddChild(*e, Numbered("Level ", level), MinEntryFreq, MaxEntryFreq, 25 * kHz, 2);
    return e ? AddChild(*e, "Leaf", LeafHz, LeafHz, 12500, 1) : nullptr;
}

// The entry at the bottom of a chain, and how many levels down it lies.
const FreqEntry* Bottom(const FreqEntry& top, int& levels) {
    const FreqEntry* e = &top;
    for (levels = 0; e->GetFirstChild(); ++levels)
        e = e->GetFirstChild();
    return e;
}

TEST(DeepTree, IsFreedFlattenedCountedAndCopied) {
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    ASSERT_NE(AddChain(*root, Depth), nullptr);
    EXPECT_EQ(root->CountBelow(), std::size_t{Depth} + 1);

    std::unique_ptr<FreqEntry> list = root->Flatten();
    EXPECT_EQ(ChildNames(*list), std::vector<std::string>{"Leaf"});

    std::unique_ptr<FreqEntry> copy = EmptyRoot();
    copy->CopyChildren(*root);
    EXPECT_EQ(copy->CountBelow(), std::size_t{Depth} + 1);
    int levels = 0;
    const FreqEntry* leaf = Bottom(*copy, levels);
    EXPECT_EQ(levels, Depth + 1);
    EXPECT_EQ(leaf->GetName(), "Leaf");
    EXPECT_EQ(leaf->GetMinFreq(), LeafHz);
    EXPECT_EQ(leaf->GetParent()->GetName(), Numbered("Level ", Depth));

    root.reset();
    copy.reset();
}

// What the writer hands to the file, counted line by line and not kept: the deepest line of
// Depth levels alone holds 100,000 tabs, the whole text 5 GB.
struct LineCounter {
    long Write(const char* data, std::size_t size) {
        Bytes += size;
        const char* const end = data + size;
        const char* from = data; // where the line being read starts in data
        for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));
             from = ++p) {
            ++Lines;
            Current.append(from, p);
            Last.swap(Current); // both keep their room: lines this long are not made anew
            Current.clear();
        }
        Current.append(from, end);
        return static_cast<long>(size);
    }
    std::size_t Bytes = 0, Lines = 0;
    std::string Current, Last; // the line not yet ended, the last line that did
};

class DeepTreeFile : public FileTest {};

TEST_F(DeepTreeFile, IsWrittenAndReadBack) {
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    ASSERT_NE(AddChain(*root, Depth), nullptr);
    LineCounter counter;
    auto write = [&counter](int, const char* data, std::size_t size) {
        return counter.Write(data, size);
    };
    ASSERT_EQ(WriteFreqFile(*root, Folder / "deep.frq", write), 1);
    EXPECT_EQ(counter.Lines, std::size_t{Depth} + 1);
    EXPECT_GT(counter.Bytes, std::size_t{Depth} * (Depth + 1) / 2) << "one more tab per level";
    EXPECT_EQ(counter.Current, "") << "the last line ends";
    EXPECT_EQ(counter.Last.find_first_not_of('\t'), std::size_t{Depth});
    EXPECT_EQ(counter.Last.substr(Depth, 5), "Leaf\t");

    // Reading back is bound to the text's length, which grows with the square of the depth: it
    // is done on the file of a tree ReadDepth levels deep.
    constexpr int ReadDepth = 5000;
    std::unique_ptr<FreqEntry> shallower = EmptyRoot();
    ASSERT_NE(AddChain(*shallower, ReadDepth), nullptr);
    const std::filesystem::path file = Folder / "deep.frq";
    ASSERT_EQ(WriteFreqFile(*shallower, file), 1);
    std::unique_ptr<FreqEntry> back = EmptyRoot();
    EXPECT_EQ(ReadFreqFile(*back, file), ReadDepth + 1);
    int levels = 0;
    const FreqEntry* leaf = Bottom(*back, levels);
    EXPECT_EQ(levels, ReadDepth + 1);
    EXPECT_EQ(leaf->GetName(), "Leaf");
    EXPECT_EQ(leaf->GetMinFreq(), LeafHz);
    EXPECT_EQ(leaf->GetParent()->GetName(), Numbered("Level ", ReadDepth));
}

TEST(DeepTree, IsWalkedInTreeOrderWhenCutAndPasted) {
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    FreqEntry* leaf = AddChain(*root, Depth);
    ASSERT_NE(leaf, nullptr);
    auto lastInTree = [](const FreqEntry& top, std::size_t& count) {
        const FreqEntry* last = &top;
        count = 0;
        for (const FreqEntry* e = FreqEntry::NextInTree(&top, &top); e;
             e = FreqEntry::NextInTree(e, &top), ++count)
            last = e;
        return last;
    };
    std::size_t count = 0;
    EXPECT_EQ(lastInTree(*root, count), leaf);
    EXPECT_EQ(count, std::size_t{Depth} + 1);

    FreqEntry* top = root->GetFirstChild();
    top->Unlink(); // cut: the entries stay below it
    EXPECT_EQ(root->GetFirstChild(), nullptr);
    EXPECT_EQ(lastInTree(*top, count), leaf);
    EXPECT_EQ(count, std::size_t{Depth});
    EXPECT_EQ(FreqEntry::NextPastChildren(top, nullptr), nullptr) << "nothing beside it now";
    ASSERT_TRUE(root->Add(top)); // paste
    EXPECT_EQ(lastInTree(*root, count), leaf);
    EXPECT_EQ(count, std::size_t{Depth} + 1);
    EXPECT_EQ(root->CountBelow(), std::size_t{Depth} + 1);
}

} // namespace
