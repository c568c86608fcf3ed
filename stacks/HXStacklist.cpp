// Lists of stacks.
#include "stacks/HXStacklist.h"

#include "foundation/HXGlobals.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

HXStacklist::HXStacklist() : stacks(nullptr) {}

HXStacklist::~HXStacklist()
{
    while (stacks != nullptr)
        delete static_cast<HXStacknode *>(stacks->remove(stacks));
}

void HXStacklist::add(HXStack *stack)
{
    remove(stack);
    (new HXStacknode(stack))->insertto(stacks);
}

void HXStacklist::remove(HXStack *stack)
{
    if (stacks == nullptr)
        return;
    HXStacknode *node = stacks;
    do {
        if (node->getstack() == stack) {
            delete static_cast<HXStacknode *>(node->HXDLlist::remove(stacks));
            return;
        }
        node = node->next();
    } while (node != stacks);
}

void HXStacklist::closeall()
{
    // The node goes first: a stack's close takes it out of the list itself, and a close
    // that does not must not keep this loop going.
    while (stacks != nullptr) {
        HXStacknode *node = static_cast<HXStacknode *>(stacks->remove(stacks));
        HXStack *stack = node->getstack();
        delete node;
        stack->close();
    }
}

void HXStacklist::destroy()
{
    Boolean oldlock = HXlockmessages;
    HXlockmessages = true;
    while (stacks != nullptr) {
        HXStacknode *node = static_cast<HXStacknode *>(stacks->remove(stacks));
        HXdispatcher->destroystack(node->getstack(), true);
        delete node;
    }
    HXlockmessages = oldlock;
}

HXStack *HXStacklist::getstack(uint2 n) const
{
    if (stacks == nullptr || n == 0)
        return nullptr;
    HXStacknode *node = stacks;
    while (--n > 0) {
        node = node->next();
        if (node == stacks)
            return nullptr;
    }
    return node->getstack();
}
