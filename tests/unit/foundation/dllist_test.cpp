// The intrusive ring: splicing whole rings, removal, moving to the top and splitting.
#include <gtest/gtest.h>

#include <string>

#include "foundation/HXDLlist.h"

namespace {

struct Node : HXDLlist {
    char name;
    explicit Node(char n) : name(n) {}
    Node *next() const { return static_cast<Node *>(HXDLlist::next()); }
    Node *prev() const { return static_cast<Node *>(HXDLlist::prev()); }
};

// The ring from head forwards; checks the links both ways on the way round.
std::string ring(const Node *head)
{
    std::string out;
    if (head == nullptr)
        return out;
    const Node *n = head;
    do {
        EXPECT_EQ(n->next()->prev(), n);
        EXPECT_EQ(n->prev()->next(), n);
        out += n->name;
        n = n->next();
    } while (n != head && out.size() < 100);
    std::string back;
    n = head->prev();
    for (size_t i = 0; i < out.size(); i++, n = n->prev())
        back.insert(back.begin(), n->name);
    EXPECT_EQ(back, out);
    return out;
}

// A list of nodes named by the letters of names, appended in order.
Node *build(const char *names, Node **nodes)
{
    Node *head = nullptr;
    for (int i = 0; names[i] != '\0'; i++) {
        nodes[i] = new Node(names[i]);
        nodes[i]->appendto(head);
    }
    return head;
}

void destroy(Node *&head)
{
    while (head != nullptr)
        delete static_cast<Node *>(head->remove(head));
}

TEST(HXDLlist, AppendInsertAndRemove)
{
    Node *n[8];
    Node *head = nullptr;
    n[0] = new Node('a');
    n[0]->appendto(head);
    EXPECT_EQ(head, n[0]);
    EXPECT_EQ(ring(head), "a");

    n[0]->remove(head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(n[0]->next(), n[0]);
    EXPECT_EQ(n[0]->prev(), n[0]);
    delete n[0];

    // Appending a three-node ring to a two-node list.
    Node *two = build("ab", n);
    Node *three = build("cde", n + 2);
    three->appendto(two);
    EXPECT_EQ(ring(two), "abcde");

    Node *f = new Node('f');
    f->insertto(two);
    EXPECT_EQ(two, f);
    EXPECT_EQ(ring(two), "fabcde");

    n[2]->remove(two);   // not the head
    EXPECT_EQ(ring(two), "fabde");
    EXPECT_EQ(ring(n[2]), "c");
    delete n[2];
    f->remove(two);      // the head: its next node takes over
    EXPECT_EQ(two, n[0]);
    EXPECT_EQ(ring(two), "abde");
    delete f;

    // append splices a ring directly after a node.
    Node *xy = build("xy", n + 5);
    n[0]->append(xy);
    EXPECT_EQ(ring(two), "axybde");
    destroy(two);
}

TEST(HXDLlist, ToTop)
{
    Node *n[4];
    Node *head = build("abcd", n);
    n[0]->totop(head);
    EXPECT_EQ(ring(head), "abcd");
    n[2]->totop(head);
    EXPECT_EQ(head, n[2]);
    EXPECT_EQ(ring(head), "cabd");
    n[3]->totop(head);
    EXPECT_EQ(ring(head), "dcab");
    destroy(head);
}

TEST(HXDLlist, SplitAndJoin)
{
    Node *n[4];
    Node *head = build("abcd", n);
    n[0]->splitat(n[2]);
    EXPECT_EQ(ring(n[0]), "ab");
    EXPECT_EQ(ring(n[2]), "cd");
    // The same step on two rings joins them.
    n[0]->splitat(n[2]);
    EXPECT_EQ(ring(n[0]), "abcd");
    destroy(head);
}

TEST(HXDLlist, DestroyingANodeUnlinksIt)
{
    Node *n[3];
    Node *head = build("abc", n);
    delete n[1];
    EXPECT_EQ(ring(head), "ac");
    EXPECT_EQ(n[0]->next(), n[2]);
    EXPECT_EQ(n[2]->prev(), n[0]);
    destroy(head);
}

TEST(HXDLlist, CopiesAreAlone)
{
    Node *n[2];
    Node *head = build("ab", n);
    Node copy(*n[0]);
    EXPECT_EQ(copy.next(), &copy);
    EXPECT_EQ(copy.prev(), &copy);
    EXPECT_EQ(ring(head), "ab");
    Node other('z');
    other = *n[1];   // assignment keeps the links of both
    EXPECT_EQ(other.next(), &other);
    EXPECT_EQ(ring(head), "ab");
    destroy(head);
}

// The range gives each node once, head first, in ring order, and stops before head again;
// a null head gives nothing. Starting at another node walks the same ring from there.
TEST(HXDLlist, RingRange)
{
    const struct {
        const char *names;
        int start;
        const char *walk;
    } cases[] = {
        {"", 0, ""},
        {"a", 0, "a"},
        {"ab", 0, "ab"},
        {"abcde", 0, "abcde"},
        {"abcde", 2, "cdeab"},
        {"abcde", 4, "eabcd"},
    };
    for (const auto &c : cases) {
        Node *n[8];
        Node *head = build(c.names, n);
        Node *from = head == nullptr ? nullptr : n[c.start];
        std::string got;
        for (Node *x : HXDL_ring(from)) {
            got += x->name;
            if (got.size() > 20)
                break;
        }
        EXPECT_EQ(got, c.walk) << c.names << " from " << c.start;
        int count = 0;
        for (const Node *x : HXDL_ring(static_cast<const Node *>(from)))
            count += x != nullptr;
        EXPECT_EQ(count, (int)std::string(c.walk).size());
        destroy(head);
    }
}

// From a given node the range stops before head: the nodes from there to head->prev, the
// whole ring when the start is head itself.
TEST(HXDLlist, RingRangeFromNode)
{
    const struct {
        const char *names;
        int start;
        int head;
        const char *walk;
    } cases[] = {
        {"a", 0, 0, "a"},
        {"abcde", 0, 0, "abcde"},
        {"abcde", 2, 0, "cde"},
        {"abcde", 4, 0, "e"},
        {"abcde", 1, 3, "bc"},
        {"abcde", 4, 1, "ea"},
        {"abcde", 3, 3, "deabc"},
    };
    for (const auto &c : cases) {
        Node *n[8];
        Node *ring = build(c.names, n);
        std::string got;
        for (Node *x : HXDL_ring(n[c.start], n[c.head])) {
            got += x->name;
            if (got.size() > 20)
                break;
        }
        EXPECT_EQ(got, c.walk) << c.names << " from " << c.start << " to " << c.head;
        destroy(ring);
    }
}

}  // namespace
