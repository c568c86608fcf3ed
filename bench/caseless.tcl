# The same work as caseless.hxs: a caseless string first over a lower-case copy, made once,
# and a caseless regsub.
proc main {} {
    set s ""
    for {set i 1} {$i <= 200000} {incr i} {
        if {$i % 10 == 0} {
            append s "Alpha $i BETA Gamma\n"
        } else {
            append s "alpha $i Beta delta\n"
        }
    }
    set lower [string tolower $s]
    set n 0
    set skip 0
    while 1 {
        set at [string first "gamma" $lower $skip]
        if {$at < 0} break
        incr n
        set skip [expr {$at + 5}]
    }
    set missing 0
    for {set k 0} {$k < 50} {incr k} {
        if {[string first "epsilon" $lower] < 0} {incr missing}
    }
    regsub -all -nocase {beta} $s B r
    puts "$n $missing [string length $s] [string length $r]"
}
main
