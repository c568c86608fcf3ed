// Shared libraries loaded as a stack's externals.
#ifndef HX_BUNDLE_H
#define HX_BUNDLE_H

struct HXBundle;

// Loads the library at path, which must be absolute: a bare name would send the loader
// searching the system's library folders, and load what the stack did not name. None
// when it is not absolute, is no regular file or does not load.
HXBundle *HXS_loadbundle(const char *path);
// The address of an exported function of the library, or none.
void *HXS_bundlefunction(HXBundle *bundle, const char *name);
// Unloads the library; none is nothing.
void HXS_unloadbundle(HXBundle *bundle);

#endif
