# The same file work as fileio.hxs.
proc main {} {
    set f /tmp/hxbench-fileio-[pid]
    set l "[string repeat 0123456789 9]abcdefghi\n"
    set block [string repeat $l 10000]
    set h [open $f w]
    fconfigure $h -translation binary
    for {set i 0} {$i < 100} {incr i} {
        puts -nonewline $h $block
    }
    close $h

    set h [open $f r]
    fconfigure $h -translation binary
    set all [read $h]
    puts [string length $all]
    unset all
    close $h

    set h [open $f r]
    fconfigure $h -translation binary
    set total 0
    for {set i 0} {$i < 100000} {incr i} {
        gets $h line
        incr total [expr {[string length $line] + 1}]
    }
    puts $total
    seek $h 50000005
    puts [read $h 10]
    seek $h 0
    set total 0
    while {1} {
        set chunk [read $h 1000000]
        if {$chunk eq ""} break
        incr total [string length $chunk]
    }
    puts $total
    close $h
    file delete $f
}
main
