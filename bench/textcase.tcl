# The same work as textcase.hxs: append, then a caseless string first (over a lower-case
# copy, made once) and a caseless regsub.
proc main {} {
    set s ""
    for {set i 1} {$i <= 500000} {incr i} {
        append s "entry $i\n"
    }
    set n 0
    set skip 0
    set lower [string tolower $s]
    for {set k 0} {$k < 2000} {incr k} {
        set at [string first "entry 1" $lower $skip]
        if {$at < 0} break
        incr n
        set skip [expr {$at + 7}]
    }
    regsub -all -nocase {entry} $s e r
    puts "$n [string length $s] [string length $r]"
}
main
