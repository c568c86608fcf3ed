# The same work as bigtext.hxs: append, the lines as a list for the line appends, a
# caseless string first over a lower-case copy and string map -nocase.
proc main {} {
    set s ""
    for {set i 1} {$i <= 100000} {incr i} {
        append s "Line $i of the text\n"
    }
    set lines [split $s "\n"]
    for {set i 4} {$i < 100000} {incr i 5} {
        lset lines $i "[lindex $lines $i] and more"
    }
    set s [join $lines "\n"]
    set lower [string tolower $s]
    set n 0
    set skip 0
    while 1 {
        set at [string first "more" $lower $skip]
        if {$at < 0} break
        incr n
        set skip [expr {$at + 4}]
    }
    set s [string map -nocase {line Row} $s]
    regexp {^(?:[^\n]*\n){4}([^\n]*)} $s -> fifth
    puts "$n [string length $s] $fifth"
}
main
