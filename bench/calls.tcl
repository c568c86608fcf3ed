# The same calls as calls.hxs.
proc add3 {a b c} {
    return [expr {$a + $b + $c}]
}
proc main {} {
    set s 0
    for {set i 1} {$i <= 1000000} {incr i} {
        set s [expr {[add3 $s $i 1] % 1000033}]
    }
    puts $s
}
main
