// Scoped settings of globals: HXScoped sets an engine-wide variable for the length of a
// scope and gives it back its old value on every way out, so an early return or a new exit
// between the two cannot leave it set.
//
//     HXScoped defaultstack(HXdefaultstackptr, this);    // back to what it was at the end
//     HXScoped errors(HXerrorlock, HXerrorlock + 1);
//
// A scope that decides to let the new value stand calls keep(); one that is done with it
// before its end calls restore().
#ifndef HX_SCOPED_H
#define HX_SCOPED_H

template <class T> class HXScoped {
    T &global;
    T saved;
    bool pending = true;

public:
    // Only saves the value, for code that changes it on the way.
    explicit HXScoped(T &g) : global(g), saved(g) {}
    template <class V> HXScoped(T &g, V value) : global(g), saved(g)
    {
        global = static_cast<T>(value);
    }
    ~HXScoped()
    {
        if (pending)
            global = saved;
    }
    HXScoped(const HXScoped &) = delete;
    HXScoped &operator=(const HXScoped &) = delete;

    const T &old() const { return saved; }
    // The value set in the scope stays after it.
    void keep() { pending = false; }
    // The old value, now.
    void restore()
    {
        global = saved;
        pending = false;
    }
};

template <class T, class V> HXScoped(T &, V) -> HXScoped<T>;

#endif
