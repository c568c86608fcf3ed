// The stack object.
#include "stacks/HXStack.h"

HXStack::HXStack() {}

HXStack::~HXStack() {}
