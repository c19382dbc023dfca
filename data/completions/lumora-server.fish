# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# fish completion for lumora-server
complete -c lumora-server -f
complete -c lumora-server -n __fish_use_subcommand -a serve -d 'Serve the collections'
complete -c lumora-server -n __fish_use_subcommand -a seed -d 'Make a sample collection'
complete -c lumora-server -n __fish_use_subcommand -a import -d 'Add pictures from a CSV manifest'
complete -c lumora-server -s h -l help -d 'Print the options and exit'
complete -c lumora-server -l version -d 'Print the version and exit'
complete -c lumora-server -l listen -x -d 'Address and port to listen on'
complete -c lumora-server -l root -x -a '(__fish_complete_directories)' -d 'Folder of the static files'
complete -c lumora-server -l db -r -F -d 'SQLite file or postgresql:// URI'
complete -c lumora-server -l db-connections -x -d 'PostgreSQL connections of this process'
complete -c lumora-server -l store-threads -x -d 'Threads that wait for the store'
complete -c lumora-server -l maintainer-token-file -r -F -d 'File holding the maintainer token'
complete -c lumora-server -l threads -x -d 'Threads serving connections'
complete -c lumora-server -l max-connections -x -d 'Connections served at once'
complete -c lumora-server -n '__fish_seen_subcommand_from seed import' -l collection -x -d 'Collection word'
complete -c lumora-server -n '__fish_seen_subcommand_from seed' -l pictures -x -d 'Pictures per set'
complete -c lumora-server -n '__fish_seen_subcommand_from seed' -l other-apps-url -x -d 'Address written to OtherGames.txt'
complete -c lumora-server -n '__fish_seen_subcommand_from import' -l manifest -r -F -d 'CSV manifest'
