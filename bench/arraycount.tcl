# The same work as arraycount.hxs, with a Tcl array.
proc main {} {
    set t ""
    for {set i 1} {$i <= 300000} {incr i} {
        append t "w[expr {($i * 7919) % 1000}] "
    }
    foreach w $t {
        incr counts($w)
    }
    puts "$counts(w7) $counts(w999)"
}
main
